#!/bin/sh
# A manual page as plain text with CR LF line ends, for the Windows kit:
# mandoc's overstriking for bold and underline taken out.
#   sh scripts/man-to-text.sh MANDOC PAGE.1 PAGE.txt
set -eu
"$1" -T ascii -O width=78 "$2" | sed 's/.\x08//g; s/$/\r/' >"$3.tmp"
mv "$3.tmp" "$3"
