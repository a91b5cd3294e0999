#!/bin/sh
# A full disk on a small drive, for the Windows build as for the Linux one:
# in a private mount namespace, a small tmpfs is the kit and its drive,
# filled up to leave little room; termset creates CONFIGUR.DAT there. Each
# level of free room is run with the Linux termset and with termset.exe
# under wine (a wineserver and prefix of the namespace's own), and both
# must give the same bytes, status and files: the full disk reported on
# CONFIGUR.DAT with nothing half-made, and the next run, with room again,
# making it whole.
#   sh tests/windows/full-disk.sh LINUX-TERMSET WINDOWS-TERMSET CATALOG
# Needs root for the mount namespace; says so and ends with 0 without.
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
if [ "${1:-}" != --inside ]; then
    if ! unshare -m true 2>/dev/null; then
        echo "full-disk: left out, no private mount namespace here (needs root)"
        exit 0
    fi
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    unshare -m --propagation private sh "$0" --inside "$scratch" "$@"
    exit $?
fi
scratch=$2
linux_termset=$3
windows_termset=$4
catalog=$5
export WINEPREFIX=$scratch/prefix
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
trap '"$server" -k >/dev/null 2>&1 || true' EXIT
run_wine="sh $source_dir/scripts/wine-run.sh $WINEPREFIX"
timeout 120 $run_wine cmd /c exit </dev/null >/dev/null 2>&1
mkdir -p "$scratch/small"
mount -t tmpfs -o size=128k tmpfs "$scratch/small" || { echo "full-disk: tmpfs cannot be mounted"; exit 1; }

# run BUILD ROOM: a kit on the small drive with ROOM bytes left, the
# selection that creates CONFIGUR.DAT, then the next run with room again.
# Prints what the runs showed and left.
run() {
    build=$1 room=$2
    kit=$scratch/small/kit
    rm -rf "$kit" "$scratch/small/filler"
    mkdir -p "$kit"
    cp "$catalog" "$kit/SCRNDEF.DAT"
    : >"$kit/ANSI.SYS"
    printf 'DEVICE=ANSI.SYS\r\nFILES=20\r\n' >"$kit/CONFIG.SYS"
    free=$(df -B1 --output=avail "$scratch/small" | tail -1)
    filler=$((free - room))
    [ "$filler" -gt 0 ] && head -c "$filler" /dev/zero >"$scratch/small/filler" 2>/dev/null
    case $build in
    linux) start="$linux_termset" ;;
    windows) start="$run_wine $windows_termset" ;;
    esac
    for keys in 'kQ\r' 'Q\r'; do
        status=0
        printf "$keys" | (cd "$kit" && BREVANDOR_DRIVE="$kit" timeout 60 $start) >"$scratch/out" 2>/dev/null || status=$?
        echo "keys $keys: status $status, screen $(cksum <"$scratch/out" | cut -d' ' -f1) ($(wc -c <"$scratch/out") bytes)"
        tail -c 60 "$scratch/out" | tr '\r\n' '  ' | sed 's/^/  ends: /; s/$/\n/'
        (cd "$kit" && for file in *; do echo "  $file $(wc -c <"$file") $(cksum <"$file" | cut -d' ' -f1)"; done)
        rm -f "$scratch/small/filler"
    done
}

failed=0
levels=0
for room in 0 4096 16384 36864; do
    run linux "$room" >"$scratch/linux"
    run windows "$room" >"$scratch/windows"
    levels=$((levels + 1))
    if ! cmp -s "$scratch/linux" "$scratch/windows"; then
        echo "full-disk: with $room bytes free the Windows build differs from the Linux one:"
        diff "$scratch/linux" "$scratch/windows" | sed 's/^/    /'
        failed=1
    fi
    if ! grep -q "FIO ERROR #5 while accessing file CONFIGUR.DAT" "$scratch/linux"; then
        echo "full-disk: with $room bytes free no full disk was met:"
        sed 's/^/    /' "$scratch/linux"
        failed=1
    fi
done
umount "$scratch/small"
echo "full-disk: $levels levels of a full disk, $( [ "$failed" = 0 ] && echo "the Windows build as the Linux one" || echo "some differ")"
exit "$failed"
