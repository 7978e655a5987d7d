#!/bin/bash
# Runs the real program on a copy of the demo store without its settings file,
# offline (every host address is a loopback port nobody answers on)
# and without Files/Dial.Set: it must say so and end with exit code 1.
# Usage: binary_ends_without_dial_settings.sh <tarvo binary> <demo folder>
set -u
tarvo=$1
demo=$2

. "$(dirname "$0")/offline_demo.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
home=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-binary-XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
guard_script "$home"
cleanup() {
    [ -n "$offline_port_pid" ] && kill "$offline_port_pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Every host of the copy is a loopback port nobody answers on.
copy_offline_demo "$demo" "$home" || fail "cannot copy the demo store"
rm -f "$home/Files/1234567.SET" "$home/Files/Dial.Set"

out=$(env -u TARVO_QUIT_AFTER_MS QT_QPA_PLATFORM=offscreen TARVO_NONINTERACTIVE=1 \
      timeout 20 "$tarvo" --home "$home" 2>&1)
rc=$?
echo "$out"

[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
grep -qxF "MESSAGE: Error: The Dial up configuration file does not exist." <<<"$out" \
    || fail "the dial-up message was not shown"
log_text "$home/Files/1234567.LOG" | grep -qF "Error: The Dial up configuration file does not exist." \
    || fail "the dial-up message is not in the log"
# Under it, which check failed and why, and that no dial-up is set up: a
# store on a network line has none and must read what to mend.
why="The Internet check had no answer from http://127\.0\.0\.1:[0-9]*/: Couldn't connect to server; and no dial-up is set up (Dial\.Set not found)\. Start the back office's Internet check or correct InternetCheckUrl in $home/Tarvo\.ini\."
grep -qx "$why" <<<"$out" || fail "the box does not say why the Internet check failed"
log_text "$home/Files/1234567.LOG" | grep -qx "$why" || fail "the log does not say why the Internet check failed"
[ ! -e "$home/Files/1234567.SET" ] || fail "a settings file appeared"
echo "PASS"
