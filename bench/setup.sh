#!/bin/sh
# The benchmark's own set-up: the peers it compares with (whiptail, dialog)
# and the tools that count system calls and heap use (strace, valgrind).
# Installed through apt-get when missing and run as root; otherwise the
# benchmark leaves out what it cannot measure.
set -eu

packages="whiptail dialog strace valgrind"
missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "bench: not installed:$missing (the benchmark leaves out what needs them)" >&2
    exit 0
fi
echo "bench: installing:$missing"
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
