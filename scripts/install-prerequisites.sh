#!/bin/sh
# Checks for the tools the kit needs and, when some are missing, installs
# their Debian packages: only as root on a system with apt-get, and only what
# is missing. Elsewhere it says exactly which packages to install, and goes
# on when the tools the build needs are there.
#
#   sh scripts/install-prerequisites.sh [build] [windows] [test] [bench]
#
#   build    the programs, termcat, the manual pages and the demo catalog
#   windows  build, and the cross-compiler of the Windows build and the
#            GoogleTest sources its suites are built from
#   test     build and windows, and what the test suites need (the default)
#   bench  the peers that the benchmark compares with; never needed otherwise
#
# Silent when nothing is missing. Exit status 0 when the build can go on, 1
# when a tool of the build (or GoogleTest, for test) is missing.
set -u

groups=${*:-test}

# Each line: package, group, fatal (yes: the build cannot go on without it),
# and the probe that finds the tool whoever installed it.
catalog() {
    cat <<'EOF'
cmake              build yes  command:cmake
make               build yes  command:make
g++                build yes  command:g++
gzip               build yes  command:gzip
libgtest-dev       test  yes  file:/usr/include/gtest/gtest.h,/usr/local/include/gtest/gtest.h
libgmock-dev       test  yes  file:/usr/include/gmock/gmock.h,/usr/local/include/gmock/gmock.h
ncurses-bin        test  no   command:infocmp
ncurses-term       test  no   file:/usr/share/terminfo/p/putty,/lib/terminfo/p/putty
kitty-terminfo     test  no   file:/usr/share/terminfo/x/xterm-kitty,/lib/terminfo/x/xterm-kitty
foot-terminfo      test  no   file:/usr/share/terminfo/f/foot,/lib/terminfo/f/foot
mandoc             test  no   command:mandoc
man-db             test  no   command:man
dpkg-dev           test  no   command:dpkg-shlibdeps
lintian            test  no   command:lintian
binutils           test  no   command:readelf
file               test  no   command:file
clang              test  no   command:clang++
libclang-rt-14-dev test  no   glob:/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a
valgrind           test  no   command:valgrind
xfsprogs           test  no   command:mkfs.xfs
g++-mingw-w64-x86-64 windows no command:x86_64-w64-mingw32-g++-posix
googletest         windows no  file:/usr/src/googletest/CMakeLists.txt
wine               test  no   command:wine
wine64             test  no   glob:/usr/lib/wine/wine64
strace             bench no   command:strace
whiptail           bench no   command:whiptail
dialog             bench no   command:dialog
EOF
}
# What each package is for, in the message about missing ones.
purpose() {
    case $1 in
    libgtest-dev|libgmock-dev) echo "the unit and end-to-end tests" ;;
    ncurses-bin) echo "infocmp, which the terminfo reader tests compare with" ;;
    ncurses-term|kitty-terminfo|foot-terminfo) echo "terminfo entries for the key tests" ;;
    mandoc|man-db) echo "the manual page checks" ;;
    dpkg-dev|lintian|binutils|file) echo "the package checks" ;;
    clang|libclang-rt-14-dev) echo "the fuzz targets" ;;
    valgrind) echo "make memcheck" ;;
    xfsprogs) echo "the disk mounted again, on a second file system" ;;
    g++-mingw-w64-x86-64|wine|wine64|googletest) echo "the Windows build and its suites under wine" ;;
    strace|whiptail|dialog) echo "the benchmark" ;;
    *) echo "the build" ;;
    esac
}

wanted() {
    case $1 in
    build) return 0 ;;
    windows) case " $groups " in *" windows "*|*" test "*|*" bench "*) return 0 ;; esac ;;
    test) case " $groups " in *" test "*|*" bench "*) return 0 ;; esac ;;
    bench) case " $groups " in *" bench "*) return 0 ;; esac ;;
    esac
    return 1
}

found() {
    kind=${1%%:*}
    what=${1#*:}
    case $kind in
    command) command -v "$what" >/dev/null 2>&1 ;;
    file)
        old_ifs=$IFS
        IFS=,
        for path in $what; do
            if [ -e "$path" ]; then IFS=$old_ifs; return 0; fi
        done
        IFS=$old_ifs
        return 1 ;;
    glob)
        for path in $what; do [ -e "$path" ] && return 0; done
        return 1 ;;
    esac
}

# Sets missing and fatal: the packages whose tools were not found.
scan() {
    missing=""
    fatal=""
    while read -r package group needed probe; do
        wanted "$group" || continue
        found "$probe" && continue
        missing="$missing $package"
        [ "$needed" = yes ] && fatal="$fatal $package"
    done <<EOF
$(catalog)
EOF
    # An old cmake counts as missing too.
    if command -v cmake >/dev/null 2>&1; then
        version=$(cmake --version | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
        major=${version%%.*}
        minor=${version#*.}
        minor=${minor%%.*}
        if [ "${major:-0}" -lt 3 ] || { [ "${major:-0}" -eq 3 ] && [ "${minor:-0}" -lt 25 ]; }; then
            echo "prerequisites: cmake $version is too old, the kit needs 3.25 or later" >&2
            fatal="$fatal cmake"
        fi
    fi
}

scan
[ -z "$missing" ] && [ -z "$fatal" ] && exit 0

if [ -n "$missing" ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "prerequisites: installing$missing"
    log=$(mktemp)
    if DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null >"$log" 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing </dev/null >>"$log" 2>&1; then
        rm -f "$log"
    else
        cat "$log" >&2
        rm -f "$log"
        echo "prerequisites: apt-get could not install$missing" >&2
    fi
    scan
    [ -z "$missing" ] && [ -z "$fatal" ] && exit 0
fi

echo "prerequisites: these Debian packages are missing:" >&2
for package in $missing; do
    echo "  $package  ($(purpose "$package"))" >&2
done
echo "install them with:  sudo apt-get install$missing" >&2
if [ -n "$fatal" ]; then
    echo "prerequisites: cannot go on without$fatal" >&2
    exit 1
fi
exit 0
