#!/bin/sh
# Runs one build's test suites with ctest. A passing run prints ctest's
# summary (and the tests that were skipped, with the reason); a failing run
# prints each failing test's own output (up to 60 lines of it), the list of
# failed tests and the summary, and where the whole log is.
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
# A case whose parameter has no printer is listed with its bytes, which
# change from build to build and tell nothing of the case.
dumps=$(ctest --test-dir "$build" -N 2>/dev/null | grep 'byte object <')
if [ -n "$dumps" ]; then
    echo "$build: test names that hold memory dumps (give their parameter a PrintTo):"
    echo "$dumps" | sed 's/^/    /'
    exit 1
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
# ctest puts a failing test's output after its result line, up to the next
# test's start or result.
awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        failing = $0 ~ /\*\*\*(Failed|Timeout|Exception)/
        if (failing) { print; shown = 0 }
        next
    }
    /^ *Start +[0-9]+: / { failing = 0; next }
    /^The following tests (FAILED|did not run):/ { failing = 0; listing = 1 }
    /^[0-9]+% tests passed/ { print; next }
    listing { if ($0 ~ /^Errors while running/) listing = 0; else print; next }
    failing {
        if (++shown <= 60) print
        else if (shown == 61) print "    ... (the rest of this test'"'"'s output is in the log)"
    }
' "$log"
echo "$build: tests FAILED (the whole log: $log)"
exit "$status"
