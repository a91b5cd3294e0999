#!/bin/sh
# Runs the fuzz targets of a fuzz build, each for a set time.
#
#   sh fuzz/run-fuzz.sh BUILD_DIR SECONDS [TARGET...]
#
# Each target starts from its seed corpus in fuzz/corpus/<target> and from
# what earlier runs found (BUILD_DIR/fuzz-corpus/<target>, where new inputs
# go; the seeds in the repository are left alone). A crash, a sanitizer
# report, a failed property, a hang or a run out of memory keeps the input
# in BUILD_DIR/fuzz-artifacts/<target>/ and makes the script fail, after
# all targets have run. Prints runs and coverage of each.
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
    exit 2
fi
build=$1
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- format_text key_translator line_input config_sys catalog

failed=""
printf '%-16s %10s %8s %8s %8s %8s  %s\n' target runs exec/s cov ft corpus result
for target in "$@"; do
    binary=$build/fuzz/${target}_fuzz
    if [ ! -x "$binary" ]; then
        echo "$target: $binary not built" >&2
        failed="$failed $target"
        continue
    fi
    corpus=$build/fuzz-corpus/$target
    artifacts=$build/fuzz-artifacts/$target
    log=$build/fuzz-logs/$target.log
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    # termset's screens take the largest inputs: catalogs of many names.
    max_len=4096
    [ "$target" = catalog ] && max_len=8192
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$source_dir/corpus/$target" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
    if [ "$status" -eq 0 ]; then
        result=ok
    else
        result="FAILED (status $status, log $log)"
        failed="$failed $target"
    fi
    printf '%-16s %10s %8s %8s %8s %8s  %s\n' "$target" "${runs:--}" "${speed:--}" "${cov:--}" \
        "${ft:--}" "${corp:--}" "$result"
    if [ "$status" -ne 0 ]; then
        grep -E 'property failed|ERROR: |SUMMARY: |Test unit written' "$log" | head -n 8 | sed 's/^/    /'
    fi
done

if [ -n "$failed" ]; then
    echo "fuzzing failed:$failed" >&2
    exit 1
fi
