#!/bin/sh
# cmake --install into a temporary prefix lays out the kit, and the
# installed programs and manual pages work from there.
#   sh check-install.sh <build-dir> <version>
set -u
build=$1
version=$2
. "$(dirname "$0")/installed-kit.sh"

if ! command -v man >/dev/null 2>&1; then
    echo "man is not installed (Debian package man-db): check skipped"
    exit 77
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
check_installed_kit "$prefix" "$version"
[ "$failed" = 0 ] && echo "installed kit under a prefix: complete, and it runs"
exit "$failed"
