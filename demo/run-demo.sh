#!/bin/sh
# Runs the kit's sample installation procedure (demo/install.sh) on the
# built programs, in a scratch kit directory under the build tree:
#   sh demo/run-demo.sh <build-dir>            keeps the kit of an earlier run
#   FRESH=1 sh demo/run-demo.sh <build-dir>    starts with a new kit
# The kit is <build-dir>/demo-kit, or the directory KIT names. It is also
# the root of the drive, so \CONFIG.SYS and \CONFIG.OLD are made there; the
# checkout is never written.
set -u

if [ $# -ne 1 ]; then
    echo "usage: sh demo/run-demo.sh <build-dir>" >&2
    exit 2
fi
if ! build=$(cd "$1" 2>/dev/null && pwd); then
    echo "run-demo: no build directory $1" >&2
    exit 2
fi
demo=$(cd "$(dirname "$0")" && pwd)

catalog=$build/demo/SCRNDEF.DAT
for needed in "$build/bin/instmenu" "$build/bin/termset" "$catalog"; do
    if [ ! -f "$needed" ]; then
        echo "run-demo: $needed is missing; build the project first (make demo)" >&2
        exit 2
    fi
done

kit=${KIT:-$build/demo-kit}
if [ "${FRESH:-0}" = 1 ]; then
    rm -rf "$kit"
fi
if [ -d "$kit" ]; then
    echo "Using the kit of the last run, $kit (make demo FRESH=1 starts afresh)."
else
    mkdir -p "$kit"
    echo "A new kit in $kit."
fi
[ -f "$kit/SCRNDEF.DAT" ] || cp "$catalog" "$kit/SCRNDEF.DAT"

cat <<'EOF'

How to leave:
  the menu    type Q and Enter (99 and Enter runs the terminal setup)
  termset     type Q and Enter; at its "Press any key" waits any key goes on
On a second run the CONFIG.SYS check of the first one shows "checks ok",
which the demo shows first, before the catalog screen scrolls it away.

Press Enter to start.
EOF
read -r _ || true

cd "$kit" || exit 2
PATH=$build/bin:$PATH
BREVANDOR_DRIVE=$kit
export PATH BREVANDOR_DRIVE
if [ -f "$kit/CONFIG.SYS" ]; then
    # termset's check as it runs, up to its verdict; the run then ends at
    # the end of its input, writing nothing to a complete kit. The key
    # goes to the wait that a missing \ANSI.SYS brings.
    echo "The CONFIG.SYS check, as the terminal setup will run it:"
    printf 'a' | termset 2>/dev/null | tr '\r' '\n' |
        sed -n '/^Checking for/,/checks ok!\|missing information/p' | grep -v '^$' | sed 's/^/  /'
    printf 'Press Enter to go on'
    read -r _ || true
    [ -t 0 ] || echo
fi
sh "$demo/install.sh"
status=$?
echo "The procedure ended with status $status; the kit's files are in $kit."
if [ "$status" = 1 ]; then
    # The demo's machine restarts in no time: run it again.
    echo "Here a restart is another run: make demo (the kit is kept)."
    status=0
fi
if [ -f "$kit/CONFIGUR.DAT" ]; then
    echo "What the consoles are set up as:"
    echo "  $build/bin/termcat consoles $kit/CONFIGUR.DAT --catalog $kit/SCRNDEF.DAT"
else
    echo "The terminal setup (menu entry 99) did not run, so the kit has no CONFIGUR.DAT yet."
fi
exit "$status"
