#!/bin/bash
# The terminal-number form of the real program, typed on a private X server
# (boxes are printed, not shown: TARVO_NONINTERACTIVE), in four folders:
#  0. no Tarvo.ini, no back office, the settings file alone put in Files/:
#     the register opens, and a box and the log name the cashiers' and
#     products' files missing;
#  1. no Tarvo.ini, no back office, the settings file put in Files/ by hand
#     (the "No back office" box's second way out): the number is kept and
#     the register opens on the files in place;
#  2. the login refused (FtpPassword wrong): the password corrected in
#     Tarvo.ini while the form waits, then Register again: the corrected
#     file is read, the register opens, and Tarvo.ini is the corrected file
#     plus the number's line, byte for byte;
#  3. the back office without the terminal's files: three lines added to
#     Tarvo.ini (CR LF, as an editor of another system leaves them) while
#     the form waits, the files put on the back office, Register again:
#     Tarvo.ini keeps the added lines, only the number's line is new.
# Usage: first_start_number_kept.sh <tarvo binary> <source folder> <x_type>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tarvo=$(realpath "$1")
source=$(realpath "$2")
x_type=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-number-XXXXXX")
guard_script "$work"
xvfb_pid=
tarvo_pid=
backoffice_pid=
cleanup() {
    [ -n "$tarvo_pid" ] && kill "$tarvo_pid" 2> /dev/null
    [ -n "$backoffice_pid" ] && kill "$backoffice_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work"/out-*.txt "$work"/backoffice.txt "$work"/*/Files/1234567.LOG "$work"/*/Tarvo.ini; do
        [ -f "$f" ] && { echo "--- $f"; cat -A "$f" | head -80; }
    done
    exit 1
}

start_x_server
unset QT_QPA_PLATFORM TARVO_QUIT_AFTER_MS TARVO_HOME
export TARVO_NONINTERACTIVE=1

# The back office of folders 2 and 3 (TLS, user and password "demo").
ftp_port=$(free_port)
http_port=$(free_port)
[ "$ftp_port" != "$http_port" ] || http_port=$(free_port)
mkdir -p "$work/backoffice/Files"
(cd "$source" && exec scripts/fake-backoffice "$work/backoffice" --port "$http_port" --ftp-port "$ftp_port") \
    > "$work/backoffice.txt" 2>&1 &
backoffice_pid=$!
wait_for grep -q "fake back office on" "$work/backoffice.txt" || fail "the fake back office did not start"
kinds="SET PRD CLI CSH MAN SAL CTG VND KTM KTD PAX LBL"

# Starts the program on folder $1 (its output in out-$1.txt) and types the
# number and Enter into the form.
start() {
    (cd "$work" && exec "$tarvo" --home "$work/$1") > "$work/out-$1.txt" 2>&1 &
    tarvo_pid=$!
    "$x_type" "$tarvo_pid" $'1234567\n' || fail "$1: the terminal-number form did not come up"
}
# The register came up on its files, and still runs.
opened() {
    loaded() { log_text "$work/$1/Files/1234567.LOG" 2> /dev/null | grep -q "Terminal 1234567 ("; }
    wait_running loaded "$1" || fail "$1: the register did not open"
    sleep 0.5
    kill -0 "$tarvo_pid" 2> /dev/null || fail "$1: the register ended"
}
# Ends the program as SIGTERM does (exit code 0).
stop() {
    kill -TERM "$tarvo_pid"
    wait "$tarvo_pid"
    local rc=$?
    tarvo_pid=
    [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
}
# The box whose text holds $2 was shown in folder $1.
said() { grep -qF -- "$2" "$work/out-$1.txt"; }
# Register again: Enter on the form, which came back with the number
# selected. Once the box was printed the form is enabled again within a
# moment; an Enter that came too early is typed again.
register_again() {
    local before
    before=$(grep -c '^MESSAGE:' "$work/out-$1.txt")
    for _ in 1 2 3 4 5; do
        sleep 1
        "$x_type" "$tarvo_pid" $'\n' || fail "$1: no window took the keyboard"
        for _ in $(seq 50); do
            grep -q '^TerminalNumber=1234567' "$work/$1/Tarvo.ini" && return 0
            [ "$(grep -c '^MESSAGE:' "$work/out-$1.txt")" -gt "$before" ] && return 0
            kill -0 "$tarvo_pid" 2> /dev/null || return 0
            sleep 0.1
        done
    done
}

# 0. The settings file alone put in place, no back office: the register
# opens, and a box and the log name the cashiers' and products' files it
# lacks (nobody could log in, and the login prompt does not say why).
mkdir -p "$work/settings-only/Files"
cp "$source/demo/Files/1234567.SET" "$work/settings-only/Files/"
start settings-only
opened settings-only
for kind in CSH PRD; do
    named="$work/settings-only/Files/1234567.$kind"
    said settings-only "$named" || fail "settings-only: no box named $named"
    log_text "$work/settings-only/Files/1234567.LOG" | grep -qF -- "$named" ||
        fail "settings-only: the log does not name $named"
done
stop settings-only

# 1. The settings file in place, no back office at all.
mkdir -p "$work/by-hand/Files"
for kind in $kinds; do cp "$source/demo/Files/1234567.$kind" "$work/by-hand/Files/"; done
start by-hand
opened by-hand
said by-hand "No back office" && fail "by-hand: the box of no back office came although the settings file is there"
said by-hand "missing or empty" && fail "by-hand: a box said files are missing although all are there"
printf '[Tarvo]\nTerminalNumber=1234567\n' > "$work/by-hand.expected"
cmp -s "$work/by-hand.expected" "$work/by-hand/Tarvo.ini" || fail "by-hand: Tarvo.ini is not the number's line alone"
stop by-hand

# 2. The login refused, the password corrected while the form waits.
mkdir -p "$work/login/Files"
cp "$source/demo/backoffice-ca.pem" "$work/login/"
for kind in $kinds; do cp "$source/demo/Files/1234567.$kind" "$work/backoffice/Files/"; done
ini() {
    printf '[Tarvo]\nFtpHost=127.0.0.1:%s\nFtpUser=demo\nFtpPassword=%s\nFtpTls=1\nFtpCaFile=backoffice-ca.pem\nServerHost1=127.0.0.1:%s\nInternetCheckUrl=http://127.0.0.1:%s/\nPrintToScreen=1\n' \
        "$ftp_port" "$1" "$http_port" "$http_port"
}
ini demx > "$work/login/Tarvo.ini"
start login
refused() { said login "The back office's FTP server refused the login (FtpUser and FtpPassword in Tarvo.ini)."; }
wait_running refused || fail "login: no box said the login was refused"
said login "The terminal number 1234567 is not kept" || fail "login: the box does not say the number is not kept"
[ "$(cat "$work/login/Tarvo.ini")" = "$(ini demx)" ] || fail "login: Tarvo.ini changed after the refusal"
ini demo > "$work/login/Tarvo.ini"
register_again login
opened login
[ "$(grep -c "refused the login" "$work/out-login.txt")" -eq 1 ] || fail "login: the corrected password was not read"
{
    ini demo
    printf 'TerminalNumber=1234567\n'
} > "$work/login.expected"
cmp -s "$work/login.expected" "$work/login/Tarvo.ini" || fail "login: Tarvo.ini is not the corrected file plus the number"
stop login

# 3. The terminal's files not yet on the back office; lines added to
# Tarvo.ini while the form waits.
[ -z "$(ls -A "$work/backoffice/Files")" ] || fail "added: the back office still holds files"
mkdir -p "$work/added/Files"
cp "$source/demo/backoffice-ca.pem" "$work/added/"
ini demo | sed 's/$/\r/' > "$work/added/Tarvo.ini"
start added
missing() { said added "The back office has no settings file 1234567.SET for this terminal"; }
wait_running missing || fail "added: no box said the settings file is missing"
printf 'DepositAgency1=First Bank\r\nWebKey18Label=Our Shop\r\nWebKey18Host=shop.example\r\n' >> "$work/added/Tarvo.ini"
cp "$work/added/Tarvo.ini" "$work/added.expected"
printf 'TerminalNumber=1234567\r\n' >> "$work/added.expected"
for kind in $kinds; do cp "$source/demo/Files/1234567.$kind" "$work/backoffice/Files/"; done
register_again added
opened added
cmp -s "$work/added.expected" "$work/added/Tarvo.ini" || fail "added: Tarvo.ini lost or changed a line"
stop added
echo "PASS"
