#!/bin/sh
# The end-to-end runs of instmenu and termset under valgrind (memcheck).
#
#   sh scripts/memcheck.sh BUILD_DIR [JOBS]
#
# Builds the plain build in BUILD_DIR, puts a wrapper in place of each
# program that the end-to-end suites start (instmenu, termset-pc,
# termset-multiuser), which runs the real program under valgrind, and runs
# both suites, JOBS shards at a time. Every run's report goes to one
# collector (a FIFO, so that runs under a file-size limit report too).
# Fails when a suite fails, or when any run has a memory error or leaves any
# heap block behind; prints the runs, errors and allocations.
#
# Two cases are left to `make test`: a SIGSEGV sent from outside is at times
# lost by valgrind while the program waits in a read (the run then hangs),
# and the start-up race is tried a thousand times, which takes too long here.
set -eu

skipped="Signals/KilledFromOutside.RestoresTheTerminalAndDiesOfTheSignal/SEGV"
skipped="$skipped:TerminalStart.SignalRightAfterTheSwitchStillRestores"

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [JOBS]" >&2
    exit 2
fi
build=$1
jobs=${2:-4}
if ! command -v valgrind >/dev/null 2>&1; then
    echo "memcheck: valgrind is not installed (Debian package valgrind)" >&2
    exit 1
fi

root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$build" -DBREVANDOR_SANITIZE=OFF -DBREVANDOR_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
build=$(cd "$build" && pwd)

work=$build/memcheck
rm -rf "$work"
mkdir -p "$work/real" "$work/shards"
fifo=$work/reports.fifo
reports=$work/reports.log
programs="$build/bin/instmenu $build/tests/termset-pc $build/tests/termset-multiuser"

collector=""
restore() {
    for program in $programs; do
        real=$work/real/$(basename "$program")
        [ -f "$real" ] && mv -f "$real" "$program"
    done
    [ -n "$collector" ] && kill "$collector" 2>/dev/null || true
}
trap restore EXIT
trap 'exit 130' INT TERM

# Opened for reading and writing, the FIFO never reports an end of file
# between two runs. Every user may write to it: some runs are an operator's.
mkfifo -m 0666 "$fifo"
cat <>"$fifo" >"$reports" &
collector=$!

for program in $programs; do
    real=$work/real/$(basename "$program")
    mv "$program" "$real"
    cat >"$program" <<WRAPPER
#!/bin/sh
exec valgrind --tool=memcheck --log-file=$fifo --error-exitcode=99 --leak-check=full \\
    --show-leak-kinds=all --errors-for-leak-kinds=all --track-origins=yes --vgdb=no \\
    $real "\$@"
WRAPPER
    chmod +x "$program"
done

# Each suite in shards, run side by side.
echo "memcheck: left out here:" $(echo "$skipped" | tr ':' ' ')
suites_failed=0
for suite in e2e_instmenu_tests e2e_termset_tests; do
    pids=""
    shard=0
    while [ "$shard" -lt "$jobs" ]; do
        GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
            "$build/tests/$suite" --gtest_filter="-$skipped" >"$work/shards/$suite.$shard.log" 2>&1 &
        pids="$pids $!"
        shard=$((shard + 1))
    done
    for pid in $pids; do
        wait "$pid" || suites_failed=1
    done
    passed=$(cat "$work/shards/$suite".*.log | sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' |
             awk '{ n += $1 } END { print n + 0 }')
    echo "memcheck: $suite: $passed tests passed"
    grep -h '^\[  FAILED  \] [A-Za-z]' "$work/shards/$suite".*.log | sort -u | sed 's/^/memcheck:   /' || true
done

sleep 1  # the last reports are still on their way through the FIFO
restore
trap - EXIT

# One record per run: from valgrind's banner to the end of its report.
awk -v failed_suites="$suites_failed" '
    match($0, /^==[0-9]+==/) {
        pid = substr($0, 3, RLENGTH - 4)
        text = substr($0, RLENGTH + 2)
        if (text ~ /^Memcheck, a memory error detector/) { run[pid] = ++runs; summary[runs] = 0 }
        r = run[pid]
        if (r == 0) next
        if (text ~ /^ERROR SUMMARY: /) { split(text, w, " "); errors[r] = w[3]; summary[r] = 1 }
        if (text ~ /total heap usage: /) {
            sub(/.*total heap usage: /, "", text); gsub(/,/, "", text); split(text, w, " ")
            allocs += w[1]; frees += w[3]; bytes += w[5]
        }
        if (text ~ /(definitely|indirectly|possibly) lost: [1-9]|still reachable: [1-9]/) leaky[r] = 1
    }
    END {
        for (r = 1; r <= runs; ++r) {
            if (!summary[r]) { unfinished++; continue }
            checked++
            total_errors += errors[r]
            if (errors[r] > 0) with_errors++
            if (leaky[r]) leaks++
        }
        printf "memcheck: %d runs under valgrind, %d with a full report (%d ended without one, killed)\n",
               runs, checked, unfinished
        printf "memcheck: %d errors in %d runs, %d runs leaving heap blocks\n",
               total_errors, with_errors, leaks
        printf "memcheck: heap use of all runs: %d allocations, %d frees, %d bytes\n", allocs, frees, bytes
        exit (runs == 0 || total_errors > 0 || leaks > 0 || failed_suites) ? 1 : 0
    }' "$reports" || {
    echo "memcheck: FAILED; reports in $reports, suite output in $work/shards/" >&2
    exit 1
}
