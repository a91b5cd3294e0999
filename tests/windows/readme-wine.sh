#!/bin/sh
# The README's "Trying Windows under wine" block, run as written from the
# source tree after make windows has built build-windows (so its make only
# checks the build): the ZIP made and unpacked into a scratch kit,
# INSTALL.BAT quit from the menu, then termset.exe making the kit's
# CONFIG.SYS. wine on PATH is scripts/wine-run.sh in the test prefix, fed
# the next of the keys given, one file a run, with the PATH
# of the caller (where wine is wine).
#   sh tests/windows/readme-wine.sh WINE-PREFIX
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/keys" "$scratch/tmp"

block=$(awk 'index($0, "make windows && (cd build-windows") == 5 { on = 1 } on && /^$/ { exit } on { print substr($0, 5) }' \
    "$source_dir/README.md")
[ -n "$block" ] || { echo "README wine block: not found"; exit 1; }
printf 'q\r' >"$scratch/keys/1"
printf 'ab3\rq\r' >"$scratch/keys/2"
echo 0 >"$scratch/keys/next"
cat >"$scratch/bin/wine" <<WRAPPER
#!/bin/sh
n=\$((\$(cat "$scratch/keys/next") + 1))
echo \$n >"$scratch/keys/next"
PATH="$PATH" exec sh "$source_dir/scripts/wine-run.sh" "$prefix" "\$@" <"$scratch/keys/\$n"
WRAPPER
chmod +x "$scratch/bin/wine"
printf '%s\n' "$block" >"$scratch/block.sh"
# As from an operator's shell: no make above it. The block's status is
# termset.exe's: 1, for the CONFIG.SYS it made.
status=0
(cd "$source_dir" && unset MAKEFLAGS MAKELEVEL MFLAGS &&
    PATH="$scratch/bin:$PATH" TMPDIR="$scratch/tmp" timeout 300 sh "$scratch/block.sh") \
    >"$scratch/out" 2>&1 </dev/null || status=$?
kit=$(ls -d "$scratch"/tmp/*/brevandor-kit-*-windows 2>/dev/null | head -1)
runs=$(cat "$scratch/keys/next")
if [ "$runs" != 2 ] || [ "$status" != 1 ] || ! tr '\r' '\n' <"$scratch/out" | grep -q 'Installation ended\.' ||
    [ -z "$kit" ] || [ ! -f "$kit/CONFIG.SYS" ] || [ ! -f "$kit/CONFIGUR.DAT" ]; then
    echo "README wine block: $runs wine runs (wanted 2), status $status (wanted 1), INSTALL.BAT's end or the kit's CONFIG.SYS and CONFIGUR.DAT missing:"
    tr '\r' '\n' <"$scratch/out" | grep -v '^ *$' | tail -12 | sed 's/^/    /'
    exit 1
fi
echo "README wine block: the ZIP unpacked, INSTALL.BAT and termset.exe run as written in the kit folder"
