#!/bin/sh
# Runs a Windows program of the kit under wine, in a prefix of its own:
#   sh scripts/wine-run.sh PREFIX PROGRAM [ARGUMENT]...
# No display, no wine messages, none of wine's install dialogs. The first
# use of a prefix sets it up and starts its wineserver for good (stopped by
# `wineserver -k` with WINEPREFIX set), with wine's helper processes on
# /dev/null: a helper that kept the caller's output open would hold up
# whoever waits for the output to end (ctest does).
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine || command -v wine64)
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
mkdir -p "$WINEPREFIX"
# A prefix's wineserver works in a directory named by the prefix's device
# and inode.
name=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
running() { find /proc -maxdepth 2 -name cwd -lname "*/$name" 2>/dev/null | grep -q .; }
if [ ! -f "$WINEPREFIX/system.reg" ] || ! running; then
    "$server" -p </dev/null >/dev/null 2>&1 || true
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
# Debian's wine has no preloader to keep its fixed addresses free: with the
# address space laid out at random, a start now and then finds one taken
# ("failed to map the shared user data", hidden by WINEDEBUG=-all) and ends
# with status 1 before the program's first instruction (one start in some
# thousands in the test suites). Laid out the same way every time, as
# setarch -R has it, the addresses are free every time.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$wine" "$@"
fi
exec "$wine" "$@"
