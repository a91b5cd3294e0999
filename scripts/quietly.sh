#!/bin/sh
# Runs a step of the build with its output in a log, and prints one line for
# it; when the step fails, the whole log follows. VERBOSE=1 shows the output
# as it comes.
#   sh scripts/quietly.sh <log> <what the step does> <command> [argument]...
set -u
log=$1
step=$2
shift 2
if [ "${VERBOSE:-0}" = 1 ]; then
    exec "$@"
fi
mkdir -p "$(dirname "$log")"
if "$@" >"$log" 2>&1; then
    echo "$step: done"
    exit 0
else
    status=$?
fi
cat "$log"
echo "$step: FAILED (status $status; the output above is also in $log)"
exit "$status"
