# Checks of an installed kit, shared by the install and the package tests.
# Source it; then check_installed_kit PREFIX VERSION checks the tree under
# PREFIX (bin, share/man, share/doc) and runs its programs from there.
# fail prints its message and marks the check failed.

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

expect_file() {
    [ -f "$1" ] || fail "missing $1"
}

expect_executable() {
    [ -f "$1" ] && [ -x "$1" ] || fail "missing or not executable: $1"
}

check_installed_kit() {
    prefix=$1
    version=$2
    doc=$prefix/share/doc/brevandor-kit
    for program in instmenu termset termcat; do
        expect_executable "$prefix/bin/$program"
        expect_file "$prefix/share/man/man1/$program.1.gz"
    done
    for document in README.md install.sh file-formats.md sample_catalog.txt copyright changelog.gz; do
        expect_file "$doc/$document"
    done
    # The users' README, and none of the developers' pages.
    grep -q '^## Trying it' "$doc/README.md" || fail "$doc/README.md is not the users' README"
    [ ! -e "$doc/docs" ] || fail "$doc/docs: the developers' pages are installed"
    expect_file "$prefix/share/brevandor-kit/SCRNDEF.DAT"

    # The programs are installed stripped.
    if command -v file >/dev/null 2>&1; then
        for program in instmenu termset termcat; do
            file -L "$prefix/bin/$program" | grep -q 'not stripped' && fail "$prefix/bin/$program is not stripped"
        done
    else
        echo "note: file is not installed (Debian package file): stripping not checked"
    fi

    # Each page renders without a warning from man and groff.
    for program in instmenu termset termcat; do
        page=$prefix/share/man/man1/$program.1.gz
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man -l $page: $warnings"
        MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "EXIT STATUS" ||
            fail "man -l $page shows no EXIT STATUS section"
    done

    # The installed programs run, in a scratch kit directory.
    [ "$("$prefix/bin/termcat" --version)" = "termcat (Brevandor installation kit) $version" ] ||
        fail "termcat --version does not give $version"
    printf 'q\r' | "$prefix/bin/instmenu" >/dev/null
    status=$?
    [ "$status" = 15 ] || fail "instmenu ended with $status after q, not 15"

    kit=$(mktemp -d)
    "$prefix/bin/termcat" build "$doc/sample_catalog.txt" -o "$kit/SCRNDEF.DAT" ||
        fail "termcat cannot build the installed sample catalog"
    cmp -s "$kit/SCRNDEF.DAT" "$prefix/share/brevandor-kit/SCRNDEF.DAT" ||
        fail "the installed SCRNDEF.DAT is not the sample catalog"
    printf 'driver' > "$kit/ANSI.SYS"
    printf 'DEVICE=ANSI.SYS\r\nFILES=20\r\n' > "$kit/CONFIG.SYS"
    (cd "$kit" && printf '2\rQ\r' | BREVANDOR_DRIVE=$kit "$prefix/bin/termset" >/dev/null)
    status=$?
    [ "$status" = 0 ] || fail "termset ended with $status, not 0"
    consoles=$(cd "$kit" && "$prefix/bin/termcat" consoles --catalog SCRNDEF.DAT | head -1)
    [ "$consoles" = " 0  IBM Pc Monochrome       entry 2" ] ||
        fail "termcat consoles after selecting entry 2 shows: $consoles"
    rm -rf "$kit"
}
