#!/bin/sh
# The kit's sample installation procedure, run in a fresh scratch kit
# directory under the build tree:
#   sh demo/run-demo.sh <build-dir>
# instmenu shows the installation menu; for the installation/utilities
# choice (99) termset sets up the terminal from the sample catalog.
set -u

if [ $# -ne 1 ]; then
    echo "usage: sh demo/run-demo.sh <build-dir>" >&2
    exit 2
fi
if ! build=$(cd "$1" 2>/dev/null && pwd); then
    echo "run-demo: no build directory $1" >&2
    exit 2
fi

instmenu=$build/bin/instmenu
termset=$build/bin/termset
catalog=$build/demo/SCRNDEF.DAT
for needed in "$instmenu" "$termset" "$catalog"; do
    if [ ! -f "$needed" ]; then
        echo "run-demo: $needed is missing; build the project first" >&2
        exit 2
    fi
done

kit=$build/demo-kit
rm -rf "$kit"
mkdir -p "$kit"
cp "$catalog" "$kit/SCRNDEF.DAT"
cd "$kit" || exit 2
# The kit directory is also the root of the drive: \CONFIG.SYS lands here.
BREVANDOR_DRIVE=$kit
export BREVANDOR_DRIVE

module_name() {
    case $1 in
    1) echo "General Ledger" ;;
    2) echo "Accounts Payable" ;;
    3) echo "Payroll" ;;
    4) echo "Accounts Receivable" ;;
    5) echo "Inventory Control" ;;
    6) echo "Purchase Orders" ;;
    7) echo "Point of Sale" ;;
    8) echo "Billing" ;;
    9) echo "Order Entry" ;;
    10) echo "Work in Process" ;;
    11) echo "Customer Information" ;;
    12) echo "Fixed Assets" ;;
    13) echo "Sample Data Files" ;;
    esac
}

"$instmenu"
status=$?
echo
case $status in
1)
    echo "instmenu ended with status 1: choice 99, Installation/Utilities"
    ;;
2|3|4|5|6|7|8|9|10|11|12|13|14)
    module=$((status - 1))
    echo "instmenu ended with status $status: choice $module, $(module_name $module)"
    echo "(the sample procedure installs no modules)"
    exit 0
    ;;
15)
    echo "instmenu ended with status 15: quit"
    exit 0
    ;;
*)
    echo "instmenu ended with unexpected status $status"
    exit 1
    ;;
esac

"$termset"
status=$?
echo
case $status in
0) printf '%s\n' 'termset ended with status 0: \CONFIG.SYS complete, nothing changed' ;;
1) printf '%s\n' 'termset ended with status 1: \CONFIG.SYS created or extended' ;;
2) echo "termset ended with status 2: a file error stopped the run" ;;
*) echo "termset ended with unexpected status $status" ;;
esac
echo "The kit's files are in $kit"
