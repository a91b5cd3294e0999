#!/bin/sh
# cpack builds the Debian package; its metadata is right, lintian finds no
# error, and the programs unpacked from it with dpkg -x run.
#   sh check-package.sh <build-dir> <version>
set -u
build=$1
version=$2
. "$(dirname "$0")/installed-kit.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps man readelf; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed (Debian packages dpkg-dev, man-db, binutils): check skipped"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB failed"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/brevandor-kit_${version}_$arch.deb
[ -f "$deb" ] || { fail "no package $deb"; ls "$work/out"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brevandor-kit ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
field Description | grep -q "installation menu" || fail "Description: $(field Description)"
# The long description: no line of it begins with more than the one blank
# of the control file's continuation; shown with the documents' place.
field Description | sed 1d | grep -q '^  ' && fail "the long description has indented lines"
field Description | sed 's/^/    /'
dpkg-deb -c "$deb" | awk '{ print "    " $6 }' | grep share/doc/

# Depends names what the binaries' dynamic sections need: the C library,
# and the C++ library that termcat links (the dynamic loader is part of the
# C library's package).
depends=$(field Depends)
echo "Depends: $depends"
echo "$depends" | grep -q '^libc6' || fail "Depends does not name libc6: $depends"
dpkg -x "$deb" "$work/root" || fail "dpkg -x failed"
needed_by() { readelf -d "$work/root/usr/bin/$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' | sort -u | tr '\n' ' '; }
for program in instmenu termset; do
    [ "$(needed_by "$program")" = "libc.so.6 " ] || fail "$program needs $(needed_by "$program")"
done
case " $(needed_by termcat)" in
*" libstdc++.so.6 "*)
    echo "$depends" | grep -q 'libstdc++6' || fail "termcat needs libstdc++.so.6, yet Depends is: $depends" ;;
esac

check_installed_kit "$work/root/usr" "$version"

# dpkg -i and -r in a throw-away root: the package installs, and removing it
# leaves none of its files. That root has no C library package, so the
# dependency is not looked at there.
throwaway=$work/throwaway
mkdir -p "$throwaway/var/lib/dpkg/info" "$throwaway/var/lib/dpkg/updates"
: > "$throwaway/var/lib/dpkg/status"
dpkg_here() { dpkg --root="$throwaway" --force-not-root --force-depends "$@" >>"$work/dpkg.log" 2>&1; }
dpkg_here -i "$deb" || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
[ -x "$throwaway/usr/bin/termset" ] || fail "dpkg -i did not install termset"
dpkg_here -r brevandor-kit || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
left=$(find "$throwaway" -path "$throwaway/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "dpkg -r left: $left"

if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors"
    grep -v 'root privileges' "$work/lintian.log"
else
    echo "lintian is not installed: its check skipped"
fi
[ "$failed" = 0 ] && echo "Debian package $(basename "$deb"): metadata right, installs, runs and removes"
exit "$failed"
