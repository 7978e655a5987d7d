#!/bin/bash
# A first start on the real window (a private X server, no window manager):
# the terminal-number form comes up, 1234567 and Enter (Register) are typed
# there, and the back office sends the settings file at 100 bytes a second.
# SIGTERM while it comes, several times over: the program ends at once with
# exit code 0, says nothing more (no "setup file" line in the log), leaves
# no temporary copy of the cut download, and keeps no number whose settings
# file never came.
# Usage: quit_during_terminal_form.sh <tarvo binary> <fixtures folder> <x_type>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tarvo=$(realpath "$1")
fixtures=$(realpath "$2")
x_type=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-quit-form-XXXXXX")
guard_script "$work"
xvfb_pid=
ftp_pid=
http_pid=
tarvo_pid=
trap end_program_and_servers EXIT
fail() {
    echo "FAIL: $*"
    for f in out.txt register/Files/1234567.LOG register/Tarvo.ini; do
        [ -f "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }
    done
    exit 1
}

# The back office: the settings file, trickled; the Internet check answers.
mkdir -p "$work/server/Files" "$work/register/Files" "$work/www"
cp "$fixtures/../../demo/Files/1234567.SET" "$work/server/Files/1234567.SET"
start_back_office "$fixtures/ftp/ftp_server.py" "$work/server" trickle-get:100
cat > "$work/register/Tarvo.ini" << EOF
[Tarvo]
FtpHost=127.0.0.1:$(port_of "$work/ftp.txt")
FtpUser=store12
FtpPassword=s3cret
FtpTls=0
InternetCheckUrl=http://127.0.0.1:$(port_of "$work/http.txt")/
PrintToScreen=1
EOF

# A private X server.
start_x_server
unset QT_QPA_PLATFORM TARVO_NONINTERACTIVE

fetching() { ls "$work/register/Files" -a | grep -q '^\.download-'; }
for quit in 1 2 3; do
    "$tarvo" --home "$work/register" >> "$work/out.txt" 2>&1 &
    tarvo_pid=$!
    # The form takes the keyboard as it opens: the number, then Enter.
    "$x_type" "$tarvo_pid" $'1234567\n' || fail "quit $quit: the terminal-number form did not come up"
    wait_for fetching || fail "quit $quit: the settings file was not being fetched"
    kill -0 "$tarvo_pid" 2> /dev/null || fail "quit $quit: the program ended by itself"
    started=$(date +%s%N)
    kill -TERM "$tarvo_pid"
    wait "$tarvo_pid"
    rc=$?
    ended=$(date +%s%N)
    tarvo_pid=
    ms=$(((ended - started) / 1000000))
    echo "quit $quit: exit code $rc, ended $ms ms after SIGTERM"
    [ "$rc" -eq 0 ] || fail "quit $quit: exit code $rc"
    # The goal is under 2 s; this leaves room for a loaded machine.
    [ "$ms" -lt 5000 ] || fail "quit $quit: the program took $ms ms to end"
    ! fetching || fail "quit $quit: the cut download's temporary copy was left"
    ! log_text "$work/register/Files/1234567.LOG" 2> /dev/null | grep -q "Setup file is not locally available" ||
        fail "quit $quit: the start went on after the quit"
    ! grep -q "^TerminalNumber" "$work/register/Tarvo.ini" || fail "quit $quit: the number was kept"
done
echo "PASS"
