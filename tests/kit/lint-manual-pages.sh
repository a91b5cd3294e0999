#!/bin/sh
# The manual pages are clean: no message of mandoc's lint, style included,
# and no warning of groff.
#   sh lint-manual-pages.sh <directory of the .1 sources>
set -u
pages=$1
if ! command -v mandoc >/dev/null 2>&1; then
    echo "mandoc is not installed (Debian package mandoc): lint skipped"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The pages refer to each other: lint looks them up in a manual tree.
mkdir "$scratch/man1"
cp "$pages"/*.1 "$scratch/man1/"
if command -v makewhatis >/dev/null 2>&1; then
    makewhatis "$scratch" 2>&1
fi

failed=0
for page in "$pages"/*.1; do
    messages=$(mandoc -T lint -W style -M "$scratch" "$page" 2>&1)
    if [ -n "$messages" ]; then
        echo "$messages"
        failed=1
    fi
    if command -v groff >/dev/null 2>&1; then
        messages=$(groff -mandoc -ww -z -Tutf8 "$page" 2>&1)
        if [ -n "$messages" ]; then
            echo "$page: groff: $messages"
            failed=1
        fi
    fi
done
[ "$failed" = 0 ] && echo "manual pages lint clean: $(ls "$pages"/*.1 | wc -l) pages"
exit "$failed"
