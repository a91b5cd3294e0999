#!/bin/sh
# The Brevandor kit's sample installation procedure: it shows the
# installation menu, acts on the choice that instmenu's exit status names,
# and comes back to the menu until the operator quits.
#
# Run it in the kit directory, where SCRNDEF.DAT and CONFIGUR.DAT are;
# instmenu and termset are taken from PATH.
#
# The statuses it acts on:
#
#   instmenu  2 to 14    menu entries 1 to 13: the module of that number
#                        (status - 1) is installed; this sample only says so
#             1          entry 99, installation and utilities: runs termset
#             15         quit: the procedure ends with status 0
#             above 128  instmenu was killed by a signal (status - 128):
#                        the procedure stops with that status
#             any other  not a status of instmenu: the procedure stops with 1
#
#   termset   0          the terminal is set up
#             1          \CONFIG.SYS was created or extended: the machine
#                        must be restarted before modules are installed, so
#                        the procedure stops with 1 and installs nothing more
#             2          a file error was reported: the procedure stops with 2
#             above 128  termset was killed: the procedure stops with that
#                        status
#             any other  the procedure stops with 1
#
# Both programs end the operator's answer line with a carriage return alone,
# so each message below begins by ending that line. A message that the next
# screen would scroll away waits for Enter first; through a pipe that wait
# takes a line ended by a line feed.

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

# Keeps a message on the screen until the operator has read it. On a
# terminal the operator's Enter ends the line; through a pipe it is ended
# here.
press_enter() {
    printf 'Press Enter to go on'
    read -r _ || true
    [ -t 0 ] || echo
}

# A status above 128 is a program killed by the signal status - 128.
stop_if_killed() {
    if [ "$2" -gt 128 ]; then
        echo "$1 was killed by signal $(($2 - 128)); the installation stops." >&2
        exit "$2"
    fi
}

run_termset() {
    termset
    status=$?
    echo
    stop_if_killed termset "$status"
    case $status in
    0) echo "The terminal is set up."
       press_enter ;;
    1) echo "CONFIG.SYS was changed: restart the machine, then run the installation again."
       press_enter
       exit 1 ;;
    2) echo "termset reported a file error; the installation stops." >&2
       exit 2 ;;
    *) echo "termset ended with status $status; the installation stops." >&2
       exit 1 ;;
    esac
}

while :; do
    instmenu
    status=$?
    echo
    stop_if_killed instmenu "$status"
    case $status in
    15)
        echo "Installation ended."
        exit 0 ;;
    1)
        run_termset ;;
    2|3|4|5|6|7|8|9|10|11|12|13|14)
        module=$((status - 1))
        echo "Installing module $module, $(module_name "$module") ..."
        press_enter ;;
    *)
        echo "instmenu ended with status $status; the installation stops." >&2
        exit 1 ;;
    esac
done
