#!/bin/sh
# The Windows kit as cpack -G ZIP makes it: one folder with the three
# programs, needing no DLL but Windows' own, the sample catalog,
# INSTALL.BAT and the manual pages as text, each program's header naming
# Windows Vista (6.0) as the oldest it runs on; then INSTALL.BAT run from the
# unpacked folder (install-bat.sh).
#   sh tests/windows/check-kit.sh WINDOWS-BUILD WINE-PREFIX
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
windows=$1
prefix=$2
(cd "$windows" && cpack -G ZIP) || exit 1
zip=$(ls "$windows"/brevandor-kit-*-windows.zip | tail -1)
unpacked=$windows/kit-check
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip") || exit 1
folder=$(ls -d "$unpacked"/*/)
expected="INSTALL.BAT SCRNDEF.DAT instmenu.exe instmenu.txt termcat.exe termcat.txt termset.exe termset.txt"
found=$(cd "$folder" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$found" = "$expected" ] || { echo "the kit holds: $found; expected: $expected"; exit 1; }
for program in "$folder"/*.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^.*DLL Name: //p' | tr '\n' ' ')
    echo "$(basename "$program"): $dlls"
    for dll in $dlls; do
        case $(echo "$dll" | tr 'a-z' 'A-Z') in KERNEL32.DLL|MSVCRT.DLL|UCRTBASE.DLL|API-MS-WIN-*) ;;
        *) echo "$(basename "$program") needs $dll, which is not Windows' own"; exit 1 ;;
        esac
    done
    # The header names the oldest Windows whose functions it imports: Vista.
    subsystem=$(x86_64-w64-mingw32-objdump -p "$program" |
        awk '/^MajorSubsystemVersion/ { major = $2 } /^MinorSubsystemVersion/ { minor = $2 } END { print major "." minor }')
    [ "$subsystem" = 6.0 ] || { echo "$(basename "$program") claims Windows $subsystem, not 6.0 (Vista)"; exit 1; }
done
sh "$source_dir/tests/windows/install-bat.sh" "$prefix" "$folder"
