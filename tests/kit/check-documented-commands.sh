#!/bin/sh
# The command blocks that the README and the manual pages' EXAMPLES show,
# run as written after the install they name, each in a scratch kit, with
# what the text around them says they do checked. The installed paths come
# from a scratch prefix (the README's /usr/local, the package's /usr); a
# program that waits for keys gets them from a wrapper on PATH that feeds
# it the next of the keys given for the block, one file a run; vi is a
# stand-in that changes nothing.
#   sh check-documented-commands.sh <build-dir> <source-dir>
set -u
build=$1
source_dir=$2
failed=0
blocks=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null 2>&1 || { echo "cmake --install failed"; exit 1; }

# A block: the README's lines between the one that begins with $2 and the
# next empty line, unindented.
readme_block() {
    awk -v start="$1" 'index($0, start) == 5 { on = 1 } on && /^$/ { exit } on { print substr($0, 5) }' \
        "$source_dir/README.md"
}

# The EXAMPLES of a manual page: each .Bd -literal block and each .Dl line,
# without the prompt, with the escapes of roff undone; block N (from 1).
manual_block() {
    awk -v wanted="$2" '
        /^\.Sh / { examples = ($2 == "EXAMPLES") }
        !examples { next }
        /^\.Bd -literal/ { n++; literal = 1; next }
        /^\.Ed/ { literal = 0; next }
        /^\.Dl / { n++; if (n == wanted) { sub(/^\.Dl /, ""); print } next }
        literal && n == wanted { print }
    ' "$source_dir/man/$1" | sed 's/^\$ //; s/\\e/\\/g; s/\\&//g'
}

# run NAME TEXT KEYS... : the block TEXT in a new directory, the Nth run of
# a program that reads keys given the Nth of KEYS (printf's escapes).
# Its output, carriage returns made line feeds, is in $scratch/NAME.out.
run() {
    name=$1 text=$2
    shift 2
    dir=$scratch/$name
    mkdir -p "$dir/bin" "$dir/keys" "$dir/work"
    runs=0
    for keys in "$@"; do
        runs=$((runs + 1))
        printf "$keys" >"$dir/keys/$runs"
    done
    echo 0 >"$dir/keys/next"
    for program in instmenu termset; do
        cat >"$dir/bin/$program" <<WRAPPER
#!/bin/sh
n=\$((\$(cat "$dir/keys/next") + 1))
echo \$n >"$dir/keys/next"
exec "$prefix/bin/$program" "\$@" <"$dir/keys/\$n"
WRAPPER
        chmod +x "$dir/bin/$program"
    done
    printf '#!/bin/sh\nexit 0\n' >"$dir/bin/vi"
    chmod +x "$dir/bin/vi"
    printf '%s\n' "$text" >"$dir/block.sh"
    blocks=$((blocks + 1))
    if [ -z "$text" ]; then
        echo "documented commands: $name: the block was not found"
        failed=1
        return
    fi
    (cd "$dir/work" && PATH="$dir/bin:$prefix/bin:$PATH" TMPDIR="$dir/work" BREVANDOR_DRIVE= \
        timeout 60 sh "$dir/block.sh") 2>&1 </dev/null | tr '\r' '\n' >"$scratch/$name.out"
}

# expect NAME TEXT... : each TEXT (a fixed string) is a line of the output.
expect() {
    name=$1
    shift
    for line in "$@"; do
        if ! grep -qxF -- "$line" "$scratch/$name.out"; then
            echo "documented commands: $name: no line '$line' in what it printed:"
            grep -v '^ *$' "$scratch/$name.out" | tail -8 | sed 's/^/    /'
            failed=1
        fi
    done
}

# The README after "cmake --install build --prefix /usr/local": two runs of
# termset, statuses 1 and 0, entry 3 on console 0.
readme=$(readme_block 'kit=$(mktemp -d)' | sed "s|/usr/local/|$prefix/|g")
run readme "$readme" 'ab3\rq\r' 'aq\r'
entry3=$("$prefix/bin/termcat" list "$prefix/share/brevandor-kit/SCRNDEF.DAT" | sed -n 's/^  3  //p')
expect readme "version 01.00" "  1  IBM Pc" "1" "0" "\\CONFIG.SYS checks ok!"
grep -q "^ *0  $entry3" "$scratch/readme.out" || { echo "documented commands: readme: console 0 is not '$entry3'"; failed=1; }

# termset(1): a scratch kit from the package's catalog, status 1; then the
# procedure's branch on the next run's status 0.
termset_try=$(manual_block termset.1 1 | sed "s|/usr/|$prefix/|g")
termset_branch=$(manual_block termset.1 2)
run termset-1 "$termset_try
$termset_branch" 'ab3\rq\r' 'aq\r'
expect termset-1 "status 1" "Terminal set up."
run termset-2 "mkdir kit && cd kit && cp $prefix/share/brevandor-kit/SCRNDEF.DAT . && export BREVANDOR_DRIVE=\$PWD
$termset_branch
echo \"went on\"" 'ab3\rq\r'
expect termset-2 "CONFIG.SYS changed: restart the machine."
if grep -qxF "went on" "$scratch/termset-2.out"; then
    echo "documented commands: termset-2: the procedure went on after a restart"
    failed=1
fi

# instmenu(1): quit ends it with 0; entry 99 runs termset, and a restart
# stops it.
procedure=$(manual_block instmenu.1 1)
run instmenu-quit "cp $prefix/share/brevandor-kit/SCRNDEF.DAT . && export BREVANDOR_DRIVE=\$PWD
$procedure" 'q\r'
expect instmenu-quit "Installation ended."
run instmenu-restart "cp $prefix/share/brevandor-kit/SCRNDEF.DAT . && export BREVANDOR_DRIVE=\$PWD
$procedure
echo \"went on\"" '99\r' 'ab3\rq\r'
expect instmenu-restart "CONFIG.SYS changed: restart the machine."
if grep -qxF "went on" "$scratch/instmenu-restart.out"; then
    echo "documented commands: instmenu-restart: the procedure went on after a restart"
    failed=1
fi

# termcat(1): each example in a kit with a catalog and a configuration file;
# every one ends with 0.
example_number=1
while example=$(manual_block termcat.1 "$example_number") && [ -n "$example" ]; do
    run "termcat-$example_number" "cp $prefix/share/brevandor-kit/SCRNDEF.DAT . && export BREVANDOR_DRIVE=\$PWD
printf 'q\\r' | termset >/dev/null
$example
echo \"status \$?\"" 'aq\r'
    expect "termcat-$example_number" "status 0"
    example_number=$((example_number + 1))
done

# The README's termcat lines, each with its optional arguments left out and
# given, in a kit with a catalog and a configuration file; every line ends
# with 0.
termcat_lines=$(readme_block 'termcat list [')
for form in without with; do
    case $form in
    without) lines=$(printf '%s\n' "$termcat_lines" | sed 's/ *\[[^]]*\]//g; s/ *#.*//') ;;
    with) lines=$(printf '%s\n' "$termcat_lines" | sed 's/[][]//g; s/ *#.*//') ;;
    esac
    run "readme-termcat-$form" "cp $prefix/share/brevandor-kit/SCRNDEF.DAT . && export BREVANDOR_DRIVE=\$PWD
printf 'q\\r' | termset >/dev/null
set -e
$lines
echo \"every line ended with 0\"" 'aq\r'
    expect "readme-termcat-$form" "every line ended with 0"
done

echo "documented commands: $blocks blocks of the README and the manual pages, $( [ "$failed" = 0 ] && echo "each as its text says" || echo "some not as their text says")"
exit "$failed"
