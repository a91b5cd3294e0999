#!/bin/sh
# Installs the Debian packages the kit builds with, when any is missing.
set -eu

packages="cmake make g++ libgtest-dev libgmock-dev"
# make fuzz: clang++ and its libFuzzer runtime; make memcheck: valgrind.
packages="$packages clang libclang-rt-14-dev valgrind"
missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -ne 0 ]; then
    echo "run as root, or install these Debian packages first:$missing" >&2
    exit 1
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
