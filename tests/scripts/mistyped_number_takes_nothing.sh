#!/bin/bash
# A number not yet this register's takes nothing off the back office before
# its settings file has come. The back office holds register 7654321's new
# product master and cashiers, and no settings file for it:
#  1. a new register, 7654321 typed (instead of 1234567) in the real
#     window's terminal-number form, Register: the box says the settings
#     file is missing, the server's files are unchanged, and nothing of them
#     is in this register's Files/;
#  2. a Tarvo.ini prepared with TerminalNumber=7654321: the same, and the
#     program ends with the box.
# Boxes are printed, not shown (TARVO_NONINTERACTIVE).
# Usage: mistyped_number_takes_nothing.sh <tarvo binary> <fixtures folder> <x_type>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tarvo=$(realpath "$1")
fixtures=$(realpath "$2")
x_type=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-mistyped-XXXXXX")
guard_script "$work"
xvfb_pid=
ftp_pid=
http_pid=
tarvo_pid=
trap end_program_and_servers EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work"/out-*.txt "$work"/*/Files/7654321.LOG; do
        [ -f "$f" ] && { echo "--- $f"; cat "$f"; }
    done
    ls -la "$work"/server/Files "$work"/*/Files 2> /dev/null
    exit 1
}

# The back office: 7654321's master and cashiers wait there; the Internet
# check answers.
demo="$fixtures/../../demo/Files"
mkdir -p "$work/server/Files" "$work/www"
cp "$demo/1234567.PRD" "$work/server/Files/7654321.PRD"
cp "$demo/1234567.CSH" "$work/server/Files/7654321.CSH"
cp -r "$work/server" "$work/server.before"
start_back_office "$fixtures/ftp/ftp_server.py" "$work/server"
ini() {
    printf '[Tarvo]\nFtpHost=127.0.0.1:%s\nFtpUser=store12\nFtpPassword=s3cret\nFtpTls=0\nInternetCheckUrl=http://127.0.0.1:%s/\n%s' \
        "$(port_of "$work/ftp.txt")" "$(port_of "$work/http.txt")" "$1"
}

start_x_server
unset QT_QPA_PLATFORM TARVO_QUIT_AFTER_MS TARVO_HOME
export TARVO_NONINTERACTIVE=1

said() { grep -qF -- "$2" "$work/out-$1.txt"; }
missing() { said "$1" "The back office has no settings file 7654321.SET for this terminal"; }
# The back office as it was, and nothing of it (only the register's own
# log) in the register's Files/.
untouched() {
    diff -r "$work/server.before" "$work/server" > /dev/null || fail "$1: the back office's files changed"
    local taken
    taken=$(ls -A "$work/$1/Files" | grep -v '^7654321\.LOG$')
    [ -z "$taken" ] || fail "$1: taken into Files/: $taken"
}

# 1. Typed in the form.
mkdir -p "$work/typed/Files"
ini "" > "$work/typed/Tarvo.ini"
"$tarvo" --home "$work/typed" > "$work/out-typed.txt" 2>&1 &
tarvo_pid=$!
"$x_type" "$tarvo_pid" $'7654321\n' || fail "typed: the terminal-number form did not come up"
wait_running missing typed || fail "typed: no box said the settings file is missing"
said typed "The terminal number 7654321 is not kept" || fail "typed: the box does not say the number is not kept"
untouched typed
grep -q '^TerminalNumber' "$work/typed/Tarvo.ini" && fail "typed: the number was kept"
kill -TERM "$tarvo_pid"
wait "$tarvo_pid"
tarvo_pid=

# 2. The number in a prepared Tarvo.ini.
mkdir -p "$work/prepared/Files"
ini $'TerminalNumber=7654321\n' > "$work/prepared/Tarvo.ini"
"$tarvo" --home "$work/prepared" > "$work/out-prepared.txt" 2>&1 &
tarvo_pid=$!
wait_running missing prepared || fail "prepared: no box said the settings file is missing"
untouched prepared
for _ in $(seq 100); do kill -0 "$tarvo_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$tarvo_pid" 2> /dev/null && fail "prepared: the program did not end after the box"
wait "$tarvo_pid"
tarvo_pid=
echo "PASS"
