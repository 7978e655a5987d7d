#!/bin/bash
# The real program's command line: --help prints the usage and ends; a
# mistyped option, a stray argument, or a program folder that is empty,
# blank or an option (of --home or TARVO_HOME) is refused with the usage and
# exit code 2, and nothing is made in the program folder (the program file's
# own folder when no --home is given), whatever the display.
# Usage: binary_options.sh <tarvo binary>
set -u
tarvo=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-options-XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
guard_script "$dir" "$dir.out" "$dir.err"
trap 'rm -rf "$dir" "$dir.out" "$dir.err"' EXIT
cp "$tarvo" "$dir/tarvo" || { echo "FAIL: cannot copy the program"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Runs the copy as a register would start (able to draw, quitting on its
# own if it ever opens): $1 the exit code expected, $2 "out" or "err" for
# where the usage must go, then the arguments. TARVO_HOME is unset, or as
# `home` (an array of one "TARVO_HOME=..." or none) says.
home=()
expect() {
    local code=$1 where=$2
    shift 2
    # Run from the program folder: a folder named after a relative argument
    # would be made there, where it is seen.
    (cd "$dir" && env -u TARVO_HOME ${home[@]+"${home[@]}"} QT_QPA_PLATFORM=offscreen TARVO_NONINTERACTIVE=1 \
        TARVO_QUIT_AFTER_MS=1500 timeout 20 "$dir/tarvo" "$@" > "$dir.out" 2> "$dir.err")
    local rc=$?
    [ "$rc" = "$code" ] || fail "tarvo $*: exit code $rc, not $code"
    grep -q '^Usage: tarvo \[--home DIR\] \[--windowed\]' "$dir.$where" || fail "tarvo $*: no usage on std$where"
    local made
    made=$(cd "$dir" && ls -A | grep -vx -e tarvo -e .runtime)
    [ -z "$made" ] || fail "tarvo $*: made $(echo $made) in the program folder"
    find "$dir" -mindepth 1 -maxdepth 1 ! -name tarvo ! -name .runtime -exec rm -rf -- {} +
}

expect 0 out --help
expect 0 out -h
expect 0 out --windowed --help
expect 2 err --hme "$dir/elsewhere"
expect 2 err --version
expect 2 err --home
# An unset variable in a start script (--home "$REGISTER") and an option in
# the folder's place: no folder at / nor one named after the option.
expect 2 err --home ""
expect 2 err --home --windowed
expect 2 err --windowed --home --dial-setup
grep -q 'tarvo: --home needs the program folder after it' <(env -u TARVO_HOME -u DISPLAY timeout 20 "$dir/tarvo" --home "" 2>&1) ||
    fail "an empty folder is not named as missing"
# Blanks or an option for the folder, in either spelling of the option.
expect 2 err --home " "
expect 2 err --home=" "
expect 2 err --home=
expect 2 err --home=--windowed
expect 2 err --windowed --home=--dial-setup
grep -q 'tarvo: --home needs the program folder after it, not "--windowed"' \
    <(env -u TARVO_HOME -u DISPLAY timeout 20 "$dir/tarvo" --home=--windowed 2>&1) ||
    fail "the option in the folder's place is not named"
# TARVO_HOME set but empty (a start script's variable never given a value)
# or blank: refused, not the program file's folder in its place.
home=("TARVO_HOME=")
expect 2 err
expect 2 err --windowed
expect 0 out --help
home=("TARVO_HOME= ")
expect 2 err --dial-setup
home=()
grep -q 'tarvo: TARVO_HOME names no program folder' <(env -u DISPLAY TARVO_HOME= timeout 20 "$dir/tarvo" 2>&1) ||
    fail "an empty TARVO_HOME is not named"
expect 2 err --windowed stray
grep -q 'unknown option "--hme"' <(env -u TARVO_HOME -u DISPLAY timeout 20 "$dir/tarvo" --hme x 2>&1) || fail "the unknown option is not named"
[ ! -e "$dir/elsewhere" ] || fail "the folder after the mistyped option was made"
rm -f "$dir.out" "$dir.err"
[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
