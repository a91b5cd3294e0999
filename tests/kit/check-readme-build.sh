#!/bin/sh
# The README's build commands, run as written in the source tree after make
# has built it (so the build is up to date and they only check it): the
# configure and build, the install into a scratch prefix where the README
# names /usr/local, and cpack's package at the path its comment names. Its
# "Using the kit" block and the manual pages' EXAMPLES are run by
# check-documented-commands.sh; its Windows blocks by tests/windows/readme-wine.sh.
#   sh tests/kit/check-readme-build.sh <source-dir>
set -u
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

block=$(awk 'index($0, "cmake -S . -B build") == 5 { on = 1 } on && /^$/ { exit } on { print substr($0, 5) }' \
    "$source_dir/README.md" | sed "s|/usr/local|$prefix|g")
[ -n "$block" ] || { echo "README build commands: the block was not found"; exit 1; }
# The package the block's comment names.
package=$(printf '%s\n' "$block" | sed -n 's/^(cd build && cpack -G DEB) *# *//p')
[ -n "$package" ] || { echo "README build commands: the block names no package"; exit 1; }
rm -f "$source_dir/$package"
printf '%s\n' "set -e" "$block" >"$scratch/block.sh"
if ! (cd "$source_dir" && sh "$scratch/block.sh") >"$scratch/out" 2>&1 </dev/null; then
    echo "README build commands: they failed:"
    tail -20 "$scratch/out" | sed 's/^/    /'
    exit 1
fi
for file in "$prefix/bin/instmenu" "$prefix/bin/termset" "$prefix/bin/termcat" \
    "$prefix/share/brevandor-kit/SCRNDEF.DAT" "$source_dir/$package"; do
    [ -f "$file" ] || { echo "README build commands: no $file after them"; exit 1; }
done
echo "README build commands: configure, build, install and $package, as written"
