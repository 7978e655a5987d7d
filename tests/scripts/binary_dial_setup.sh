#!/bin/bash
# `tarvo --dial-setup` opens the dial-up set-up, not the register: on a copy of
# the demo store (no dial command configured) it says so in a message box
# that does not claim it cannot go on, and goes on running until it is told
# to end; the register's lock is never
# taken and the password of Dial.Set never reaches the log.
# Usage: binary_dial_setup.sh <tarvo binary> <demo folder>
set -u
tarvo=$1
demo=$2
. "$(dirname "$0")/offline_demo.sh"
. "$(dirname "$0")/lib.sh"
home=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-dialsetup-XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
guard_script "$home"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$offline_port_pid" ] && kill "$offline_port_pid" 2>/dev/null; rm -rf "$home"' EXIT
copy_offline_demo "$demo" "$home" || { echo "FAIL: cannot copy the demo store"; exit 1; }
printf 'Demo Line\r\ndemo\r\ns3cr3t-pw\r\n' > "$home/Files/Dial.Set"
env QT_QPA_PLATFORM=offscreen TARVO_NONINTERACTIVE=1 "$tarvo" --home "$home" --dial-setup > "$home/out.txt" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "^MESSAGE: No dial command is configured (DialCommand in Tarvo.ini)\. A connection can be made and saved now" "$home/out.txt" && break
  sleep 0.1
done
grep -q "^MESSAGE: No dial command is configured (DialCommand in Tarvo.ini)\. A connection can be made and saved now" "$home/out.txt" ||
  { echo "FAIL: no message about the missing dial command"; cat "$home/out.txt"; exit 1; }
if grep -q "You need to have Dial-Up Network installed" "$home/out.txt"; then
  echo "FAIL: the box says the set-up cannot go on, and it goes on"; exit 1
fi
sleep 0.5
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the message ended the program"; exit 1; }
[ ! -e "$home/tarvo.lock" ] || { echo "FAIL: the register was started"; exit 1; }
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || { echo "FAIL: exit code $rc"; exit 1; }
log_text "$home/Files/1234567.LOG" | grep -q "Dial-up set-up: no dial command is configured" ||
  { echo "FAIL: the log does not say why"; exit 1; }
if log_text "$home/Files/1234567.LOG" | grep -q "s3cr3t-pw" || grep -q "s3cr3t-pw" "$home/Files/1234567.LOG" "$home/out.txt"; then
  echo "FAIL: the password was written out"; exit 1
fi
echo "PASS"
