#!/bin/sh
# Checks the include rules of the host layer (docs/layout.md): each folder
# includes only the folders below it, no file outside the operating system
# folders includes a system header, and no two files include each other
# through any chain. Prints every broken rule; exit status 1 when there is
# one.
#   sh scripts/check-layers.sh [source-dir]
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2

# folder: the folders it may include (itself always)
allowed() {
    case $1 in
    runtime) echo "platform" ;;
    fio) echo "platform runtime" ;;
    instmenu) echo "runtime" ;;
    termset) echo "platform runtime fio" ;;
    platform) echo "console drive system" ;;
    platform/console) echo "keys system" ;;
    platform/keys) echo "system" ;;
    platform/drive) echo "journal system" ;;
    platform/journal) echo "system" ;;
    platform/system) echo "" ;;
    platform/linux|platform/win32) echo "system" ;;
    esac
}

failed=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in $(find runtime fio instmenu termset platform -name '*.cpp' -o -name '*.h' | sort); do
    folder=$(dirname "$file")
    case $folder in runtime*|fio*|instmenu*|termset*) folder=${folder%%/*} ;; esac
    for included in $(sed -n 's/^#include "\(.*\)"/\1/p' "$file"); do
        echo "$file $included" >>"$edges"
        target=$(dirname "$included")
        [ "$target" = "$folder" ] && continue
        case $target in runtime*|fio*|instmenu*|termset*) target=${target%%/*} ;; esac
        # Above the host layer only its face is seen. The DOS request record
        # (a leaf: it includes nothing of the kit) is what the drive serves.
        case $folder in runtime|fio|instmenu|termset)
            case $included in platform/host.h|platform/dos_request.h) continue ;; esac ;;
        platform/drive)
            [ "$included" = platform/dos_request.h ] && continue ;;
        esac
        ok=0
        for permitted in $(allowed "$folder"); do
            case $target in "$permitted"|platform/"$permitted") ok=1 ;; esac
            [ "$permitted" = platform ] && case $target in platform) ok=1 ;; esac
        done
        if [ "$ok" = 0 ]; then
            echo "$file: includes $included, which $folder may not"
            failed=1
        fi
    done
    case $folder in
    platform/linux|platform/win32) ;;
    *)
        if grep -Eq '^#include <(termios\.h|signal\.h|csignal|unistd\.h|fcntl\.h|poll\.h|dirent\.h|pty\.h|windows\.h|sys/)' "$file"; then
            echo "$file: includes a system header outside the operating system folders"
            failed=1
        fi ;;
    esac
done
# The journal is a line of parts, each calling only those before it: its
# files' format, the table of entries, the directory's lock, the putting
# back, the changes and commits, the creates. A part that includes or calls
# a later one breaks the line.
journal_rank() {
    case ${1##*/} in
    dos_journal_format.*) echo 1 ;;
    dos_journal_entries.*) echo 2 ;;
    dos_journal_lock.*) echo 3 ;;
    dos_journal_recover.*) echo 4 ;;
    dos_journal.*) echo 5 ;;
    dos_journal_create.*) echo 6 ;;
    *) echo 0 ;;
    esac
}
owners=$(mktemp)
trap 'rm -f "$edges" "$owners"' EXIT
for header in platform/journal/*.h; do
    rank=$(journal_rank "$header")
    if [ "$rank" = 0 ]; then
        echo "$header: a part of the journal with no place in its line"
        failed=1
        continue
    fi
    # Every function the part's header declares belongs to the part.
    grep -oE '\b(dos_journal|dos_undo)_[a-z_]+ *\(' "$header" | tr -d ' (' | sed "s/\$/ $rank/" >>"$owners"
done
for file in platform/journal/*.cpp platform/journal/*.h; do
    rank=$(journal_rank "$file")
    for included in $(sed -n 's|^#include "platform/journal/\(.*\)"|\1|p' "$file"); do
        if [ "$(journal_rank "$included")" -gt "$rank" ]; then
            echo "$file: includes $included, a later part of the journal"
            failed=1
        fi
    done
    for called in $(grep -oE '\b(dos_journal|dos_undo)_[a-z_]+ *\(' "$file" | tr -d ' (' | sort -u); do
        owner=$(awk -v name="$called" '$1 == name { print $2; exit }' "$owners")
        if [ -n "$owner" ] && [ "$owner" -gt "$rank" ]; then
            echo "$file: calls $called, of a later part of the journal"
            failed=1
        fi
    done
done
# A loop between files makes tsort complain.
if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
    sed 's/^/include loop: /' "$edges.loop"
    failed=1
fi
rm -f "$edges.loop"
[ "$failed" = 0 ] && echo "layers: every include goes down, no system header outside linux/ and win32/, no loop, the journal's calls one way"
exit "$failed"
