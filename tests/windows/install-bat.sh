#!/bin/sh
# INSTALL.BAT of the Windows kit under wine's command prompt, driven
# through a pipe: the branch it takes for each of INSTMENU's 15 statuses
# and for TERMSET's statuses 0, 1 and 2, told by its messages and its own
# exit status; and, with a stand-in for INSTMENU or TERMSET that ends with
# a status the procedure does not know (16, 255, 0xC000013A as Control-C
# and Control-Break end a program, 0xC0000005 as a crash), that it stops
# with a failure. Each case runs in a copy of the kit folder (the unpacked
# ZIP: the programs, SCRNDEF.DAT, INSTALL.BAT), which is also the drive.
#   sh tests/windows/install-bat.sh WINE-PREFIX KIT-FOLDER
# Prints one line per case; exit status 1 when one went wrong.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
prefix=$1
folder=$2
failed=0
cases=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

complete='DEVICE=ANSI.SYS\r\nFILES=20\r\n'

# A program that ends with the status STANDIN_STATUS says, as a number.
printf '%s\n' '#include <stdlib.h>' '#include <windows.h>' \
    'int main(void) {' \
    '    const char* status = getenv("STANDIN_STATUS");' \
    '    ExitProcess(status != NULL ? (UINT)strtoul(status, NULL, 0) : 0u);' \
    '}' >"$scratch/standin.c"
x86_64-w64-mingw32-gcc -O2 -o "$scratch/standin.exe" "$scratch/standin.c" || exit 1

# run NAME KEYS CONFIG-SYS EXPECTED-STATUS EXPECTED-TEXT [read-only | standin PROGRAM STATUS]
# EXPECTED-STATUS "any": a failure, whatever its status.
run() {
    name=$1 keys=$2 config=$3 want_status=$4 want_text=$5
    kit=$scratch/$name
    mkdir -p "$kit"
    cp "$folder"/* "$kit/"
    standin_status=
    if [ "${6:-}" = standin ]; then
        cp "$scratch/standin.exe" "$kit/$7"
        standin_status=$8
    fi
    : >"$kit/ANSI.SYS"
    printf "$config" >"$kit/CONFIG.SYS"
    # A configuration file that cannot be written: a selection fails.
    if [ "${6:-}" = read-only ]; then
        printf '' >"$kit/CONFIGUR.DAT"
        chmod 0444 "$kit/CONFIGUR.DAT"
    fi
    status=0
    printf "$keys" | (cd "$kit" && BREVANDOR_DRIVE="$kit" STANDIN_STATUS="$standin_status" timeout 60 \
        sh "$source_dir/scripts/wine-run.sh" "$prefix" cmd /c INSTALL.BAT) >"$kit/out" 2>&1 || status=$?
    cases=$((cases + 1))
    if [ "$want_status" = any ] && [ "$status" != 0 ]; then want_status=$status; fi
    if [ "$status" != "$want_status" ] || ! grep -q "$want_text" "$kit/out"; then
        echo "install-bat: $name: status $status (wanted $want_status), text '$want_text' $(grep -c "$want_text" "$kit/out") times"
        tr '\r' '\n' <"$kit/out" | grep -v '^ *$' | tail -5 | sed 's/^/    /'
        failed=1
    fi
}

# Statuses 2 to 14: menu entries 1 to 13; PAUSE takes one key, then quit.
module=1
for name in "General Ledger" "Accounts Payable" "Payroll" "Accounts Receivable" \
    "Inventory Control" "Purchase Orders" "Point of Sale" "Billing" "Order Entry" \
    "Work in Process" "Customer Information" "Fixed Assets" "Sample Data Files"; do
    run "module$module" "$module\r q\r" "$complete" 0 "Installing module $module, $name \.\.\."
    module=$((module + 1))
done
# Status 15: quit.
run quit 'q\r' "$complete" 0 "Installation ended\."
# Status 1: TERMSET, which ends with 0 (a terminal chosen), 1 (CONFIG.SYS
# extended) or 2 (a file error).
run termset0 '99\r\r1\r\rq\r q\r' "$complete" 0 "The terminal is set up\."
run termset1 '99\r\r \r' 'FILES=20\r\n' 1 "CONFIG.SYS was changed: restart the machine"
run termset2 '99\r\r1\r\r' "$complete" 2 "TERMSET reported a file error" read-only

# Statuses no program of the kit ends with: the procedure stops, failed.
for code in 16 255 0xC000013A 0xC0000005; do
    run "instmenu-$code" '' "$complete" any "INSTMENU ended with an unknown status" standin instmenu.exe "$code"
    run "termset-$code" '99\r' "$complete" any "TERMSET ended with an unknown status" standin termset.exe "$code"
done

echo "install-bat: $cases cases, $( [ "$failed" = 0 ] && echo "every branch right" || echo "some went wrong")"
exit "$failed"
