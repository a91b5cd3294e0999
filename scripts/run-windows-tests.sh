#!/bin/sh
# The Windows build's suites under wine, one at a time, in the build tree's
# own prefix (WINEDEBUG=-all, no display), with one persistent wineserver
# started first and stopped at the end:
#   - the Windows build's own suites, under ctest (units, the Win32 file
#     calls, the console in a pseudo console);
#   - the pipe-mode end-to-end cases of instmenu and termset, run by the
#     Linux build's harness against the .exe files with the expectations of
#     the Linux build;
#   - the journal's fault simulation over the Win32 file calls;
#   - a full disk on a small drive, against the Linux build;
#   - the kit's ZIP, and its INSTALL.BAT under wine's command prompt,
#     every branch;
#   - the README's "Trying Windows under wine" commands, as written.
# Each step prints one line; a failing step prints the end of its log.
#   sh scripts/run-windows-tests.sh --available
#       exit status 0 when mingw-w64 and wine are here; otherwise says that
#       the Windows suites are left out, and 1
#   sh scripts/run-windows-tests.sh WINDOWS-BUILD LINUX-BUILD
set -u
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --available ]; then
    if { command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++; } >/dev/null 2>&1 &&
        { command -v wine || command -v wine64; } >/dev/null 2>&1; then
        exit 0
    fi
    echo "windows: left out, x86_64-w64-mingw32-g++ or wine is missing (Debian: g++-mingw-w64-x86-64 wine wine64)"
    exit 1
fi

windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
prefix=$windows/wine-prefix
logs=$windows/logs
mkdir -p "$logs"
run="/bin/sh $source_dir/scripts/wine-run.sh $prefix"
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
stop_server() { WINEPREFIX=$prefix "$server" -k </dev/null >/dev/null 2>&1 || true; }
trap stop_server EXIT
# The server and wine's helpers first, on /dev/null, so that no helper
# keeps a pipe of a test open.
timeout 120 $run cmd /c exit </dev/null >/dev/null 2>&1

failed=0
# step NAME LOG COMMAND...: runs the command, its output in the log; a
# hung step is killed after 10 minutes.
step() {
    name=$1 log=$2
    shift 2
    if timeout 600 "$@" >"$log" 2>&1; then
        return 0
    fi
    echo "windows: $name FAILED (the whole log: $log)"
    tail -40 "$log" | sed 's/^/    /'
    failed=1
    return 1
}

# A gtest run's count of passed cases.
passed() { sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$1" | tail -1; }

if step "suites of the Windows build" "$logs/ctest.log" ctest --test-dir "$windows" --output-on-failure; then
    echo "windows: $(grep -E '^[0-9]+% tests passed' "$logs/ctest.log") (the Windows build's suites, under wine)"
fi

# The pipe-mode cases of the Linux harness. Left out: the cases on a
# terminal, and those that rest on POSIX alone (a umask, a file-size limit
# for the full disk, a mount namespace, another user); a full disk and the
# read-only attribute have cases of their own in the Windows build's suites.
# The files of 2 GB to 4 GB are left out too: they pass there, but reading
# one through wine takes a minute or more.
export BREVANDOR_TEST_LAUNCHER="$run"
export BREVANDOR_TEST_PROGRAM_DIRS="$windows/bin:$windows/tests"
instmenu_cases='PipedInput.*:MenuScreen.*:*/PipedAnswers.*'
termset_left_out='Terminal*:Keys/*:Locales/*:Signals/*:Waits/TerminalHangUp*:RestrictiveUmask.*'
termset_left_out="$termset_left_out:ReadOnlyDriveRoot.*:SelectionOnAFullDisk.*:Limits/FullDiskCreation.*"
termset_left_out="$termset_left_out:Files/FailedAppend.*:FilesOnlyRootMayWrite.*"
termset_left_out="$termset_left_out:Sizes/LargeConfigSys.*:LargeConfigSysExtension.*"
if step "instmenu through pipes" "$logs/e2e-instmenu.log" \
    "$linux/tests/e2e_instmenu_tests" --gtest_filter="$instmenu_cases" --gtest_brief=1; then
    echo "windows: instmenu.exe through pipes: $(passed "$logs/e2e-instmenu.log") cases with the Linux build's bytes, statuses and files"
fi
if step "termset through pipes" "$logs/e2e-termset.log" \
    "$linux/tests/e2e_termset_tests" --gtest_filter="-$termset_left_out" --gtest_brief=1; then
    echo "windows: termset.exe through pipes: $(passed "$logs/e2e-termset.log") cases with the Linux build's bytes, statuses and files"
fi
# The journal's fault simulation, every call of each fixture failed and
# killed in turn, over the Win32 file calls of termset-faultsim.exe, and two
# runs at once. Every second call here (FAULTSIM_CALL_STEP=1: every call,
# about 4 minutes).
if step "fault simulation" "$logs/faultsim.log" \
    env FAULTSIM_CALL_STEP="${FAULTSIM_CALL_STEP:-2}" "$linux/tests/fault_simulation_tests" --gtest_brief=1; then
    sed -n 's/^\(.*host file calls.*\)$/windows: fault simulation over the Win32 calls, \1/p' "$logs/faultsim.log"
fi
# A kill at every second call, and the operator's copy over what it left.
if step "copies over what a kill left" "$logs/copied-over.log" \
    env FAULTSIM_CALL_STEP="${FAULTSIM_CALL_STEP:-2}" "$linux/tests/copied_over_tests" --gtest_brief=1; then
    sed -n 's/^\(.*copied over beside.*\)$/windows: \1/p' "$logs/copied-over.log"
fi
unset BREVANDOR_TEST_LAUNCHER BREVANDOR_TEST_PROGRAM_DIRS

# A full disk on a small drive, against the Linux build.
if step "a full disk" "$logs/full-disk.log" \
    sh "$source_dir/tests/windows/full-disk.sh" "$linux/bin/termset" "$windows/bin/termset.exe" "$linux/demo/SCRNDEF.DAT"; then
    echo "windows: $(tail -1 "$logs/full-disk.log")"
fi

# The kit's ZIP, and INSTALL.BAT run from the unpacked folder.
if step "the kit's ZIP and INSTALL.BAT" "$logs/package.log" \
    sh "$source_dir/tests/windows/check-kit.sh" "$windows" "$prefix"; then
    echo "windows: the kit's ZIP holds the programs, needing only $(sed -n 's/^instmenu.exe: //p' "$logs/package.log"); $(tail -1 "$logs/package.log")"
fi

# The README's wine block as written, where the build is the one it names.
if [ "$windows" = "$source_dir/build-windows" ] &&
    step "the README's wine block" "$logs/readme-wine.log" sh "$source_dir/tests/windows/readme-wine.sh" "$prefix"; then
    echo "windows: $(tail -1 "$logs/readme-wine.log")"
fi

exit "$failed"
