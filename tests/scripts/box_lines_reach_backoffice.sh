#!/bin/bash
# A first start on the real window (a private X server, boxes printed:
# TARVO_NONINTERACTIVE) from a Tarvo.ini of the four lines the "No back
# office" box names (FtpHost=, FtpUser=, FtpPassword= and InternetCheckUrl=,
# no section line), as a person writes it from the box: 1234567 typed and
# Register reach the back office (a plain FTP server and an Internet check
# on 127.0.0.1), the terminal's files are fetched, the number is added to
# the four lines, and the register restarts on them and opens. The
# restarted program keeps its name: pgrep finds it as tarvo.
# Usage: box_lines_reach_backoffice.sh <tarvo binary> <source folder> <x_type>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tarvo=$(realpath "$1")
source=$(realpath "$2")
x_type=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-box-lines-XXXXXX")
guard_script "$work"
xvfb_pid=
ftp_pid=
http_pid=
tarvo_pid=
trap end_program_and_servers EXIT
fail() {
    echo "FAIL: $*"
    for f in out.txt register/Files/1234567.LOG register/Tarvo.ini; do
        [ -f "$work/$f" ] && { echo "--- $f"; cat -A "$work/$f" | head -80; }
    done
    echo "--- the back office's Files/"
    ls "$work/server/Files"
    exit 1
}

# The back office: the terminal's files over plain FTP; the Internet check
# answers.
kinds="SET PRD CLI CSH MAN SAL CTG VND KTM KTD PAX LBL"
mkdir -p "$work/server/Files" "$work/register" "$work/www"
for kind in $kinds; do cp "$source/demo/Files/1234567.$kind" "$work/server/Files/"; done
start_back_office "$source/tests/fixtures/ftp/ftp_server.py" "$work/server"
printf 'FtpHost=127.0.0.1:%s\nFtpUser=store12\nFtpPassword=s3cret\nInternetCheckUrl=http://127.0.0.1:%s/\n' \
    "$(port_of "$work/ftp.txt")" "$(port_of "$work/http.txt")" > "$work/register/Tarvo.ini"
cp "$work/register/Tarvo.ini" "$work/expected.ini"
printf 'TerminalNumber=1234567\n' >> "$work/expected.ini"

start_x_server
unset QT_QPA_PLATFORM TARVO_QUIT_AFTER_MS TARVO_HOME
export TARVO_NONINTERACTIVE=1
"$tarvo" --home "$work/register" > "$work/out.txt" 2>&1 &
tarvo_pid=$!
# The form takes the keyboard as it opens: the number, then Enter.
"$x_type" "$tarvo_pid" $'1234567\n' || fail "the terminal-number form did not come up"
# The register opens once it has restarted on the files fetched.
opened() { log_text "$work/register/Files/1234567.LOG" 2> /dev/null | grep -q "Terminal 1234567 ("; }
wait_running opened || fail "the register did not open"
sleep 0.5
kill -0 "$tarvo_pid" 2> /dev/null || fail "the register ended"
! grep -q "No back office" "$work/out.txt" || fail "the box said no back office is configured"
for kind in $kinds; do
    cmp -s "$source/demo/Files/1234567.$kind" "$work/register/Files/1234567.$kind" ||
        fail "1234567.$kind was not fetched whole"
    [ ! -e "$work/server/Files/1234567.$kind" ] || fail "1234567.$kind is still on the back office"
done
cmp -s "$work/expected.ini" "$work/register/Tarvo.ini" || fail "Tarvo.ini is not the four lines plus the number"

# The restarted program keeps its name and its command line.
name=$(cat "/proc/$tarvo_pid/comm")
[ "$name" = tarvo ] || fail "the restarted program is named \"$name\", not tarvo"
pgrep -x tarvo | grep -qx "$tarvo_pid" || fail "pgrep tarvo does not find the restarted program"
[ "$(tr '\0' ' ' < "/proc/$tarvo_pid/cmdline")" = "$tarvo --home $work/register " ] ||
    fail "the restarted program's command line changed: $(tr '\0' ' ' < "/proc/$tarvo_pid/cmdline")"

kill -TERM "$tarvo_pid"
wait "$tarvo_pid"
rc=$?
tarvo_pid=
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
