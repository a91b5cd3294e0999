#!/bin/sh
# Runs one build's test suites with ctest. A passing run prints ctest's
# summary (and the tests that were skipped, with the reason); a failing run
# prints ctest's whole output, each failing test's own output included.
#   sh scripts/run-tests.sh <build-dir> <jobs> [ctest argument]...
set -u
build=$1
jobs=$2
shift 2
log=$build/logs/ctest.log
mkdir -p "$build/logs"
if [ "${VERBOSE:-0}" = 1 ]; then
    exec ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
fi
if ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" >"$log" 2>&1; then
    summary=$(grep -E '^[0-9]+% tests passed' "$log")
    echo "$build: $summary"
    if grep -q '(Skipped)$' "$log"; then
        echo "  skipped (the reason of each is in $log):"
        grep -E '\(Skipped\)$' "$log" | sed 's/^[[:space:]]*[0-9]* - /    /; s/ (Skipped)$//'
    fi
    exit 0
else
    status=$?
fi
cat "$log"
echo "$build: tests FAILED (the output above is also in $log)"
exit "$status"
