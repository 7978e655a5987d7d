#!/bin/bash
# The README's first start ("Setting up a register"), run as printed against
# scripts/fake-backoffice: its commands are read from README.md itself, so
# the recipe and this test cannot drift apart. The terminal-number form comes
# up on a private X server, 1234567 and Enter (Register) are typed there as a
# reader would (tests/tools/x_type), the demo store's files are fetched, and
# the register restarts on them and loads them.
# Only what a test cannot take as printed is changed, each change checked to
# apply: the two folders (the test's own, quoted: the temporary folder's
# name may hold a blank), the ports (free ones instead of
# 2121 and 8080, which another program may hold), the program's path, and
# the back office's output (into a file).
# Usage: readme_first_start.sh <tarvo binary> <source folder> <x_type>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tarvo=$(realpath "$1")
source=$2
x_type=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-readme-XXXXXX")
guard_script "$work"
xvfb_pid=
tarvo_pid=
cleanup() {
    [ -n "$tarvo_pid" ] && kill "$tarvo_pid" 2>/dev/null
    [ -f "$work/backoffice.pid" ] && kill "$(cat "$work/backoffice.pid")" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for f in recipe.sh out.txt backoffice.txt register/Files/1234567.LOG; do
        [ -f "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }
    done
    exit 1
}
# The recipe: the sh block of README.md that starts the fake back office and
# the register.
awk '/^```sh$/ { block = ""; inside = 1; next }
     /^```$/   { if (inside && block ~ /scripts\/fake-backoffice/ && block ~ /build\/tarvo --home/) { printf "%s", block; exit }
                 inside = 0; next }
     inside    { block = block $0 "\n" }' "$source/README.md" > "$work/recipe.txt"
[ -s "$work/recipe.txt" ] || fail "README.md has no first-start recipe"

ftp_port=$(free_port)
http_port=$(free_port)
[ "$ftp_port" != "$http_port" ] || http_port=$(free_port)

sed -e "s|^backoffice=.*|backoffice=\"$work/backoffice\"|" \
    -e "s|^register=.*|register=\"$work/register\"|" \
    -e "s|127\.0\.0\.1:2121|127.0.0.1:$ftp_port|g" \
    -e "s|127\.0\.0\.1:8080|127.0.0.1:$http_port|g" \
    -e "s|^scripts/fake-backoffice \"\$backoffice\" &.*|scripts/fake-backoffice \"\$backoffice\" --port $http_port --ftp-port $ftp_port > \"$work/backoffice.txt\" 2>\&1 \& echo \$! > \"$work/backoffice.pid\"|" \
    -e "s|^build/tarvo |exec \"$tarvo\" |" \
    "$work/recipe.txt" > "$work/recipe.sh"
for changed in "^backoffice=\"$work/backoffice\"\$" "^register=\"$work/register\"\$" "--ftp-port $ftp_port" \
    "FtpHost=127.0.0.1:$ftp_port" "InternetCheckUrl=http://127.0.0.1:$http_port/" "^exec \"$tarvo\" --home"; do
    grep -q -e "$changed" "$work/recipe.sh" || fail "the recipe changed: no line matches $changed"
done

# A private X server: the reader's desktop.
start_x_server
unset QT_QPA_PLATFORM TARVO_NONINTERACTIVE

cd "$source" || fail "no source folder"
bash "$work/recipe.sh" > "$work/out.txt" 2>&1 &
tarvo_pid=$!

# The reader types once the back office has said it is up.
ready() { grep -q "fake back office on" "$work/backoffice.txt" 2> /dev/null; }
wait_for ready || fail "the fake back office did not start"
# The form takes the keyboard as it opens: the number, then Enter (its
# default button, Register).
"$x_type" "$tarvo_pid" $'1234567\n' || fail "the terminal-number form did not come up"

registered() { grep -q "^TerminalNumber=1234567" "$work/register/Tarvo.ini" 2> /dev/null; }
wait_running registered || fail "the terminal number was not stored"
loaded() { log_text "$work/register/Files/1234567.LOG" 2> /dev/null | grep -q "Terminal 1234567 ("; }
wait_running loaded || fail "the register did not start on the files fetched"
sleep 0.5
kill -0 "$tarvo_pid" 2> /dev/null || fail "the register ended"
for kind in SET PRD CLI CSH MAN SAL CTG VND KTM KTD PAX LBL; do
    cmp -s "$source/demo/Files/1234567.$kind" "$work/register/Files/1234567.$kind" ||
        fail "1234567.$kind was not fetched as the back office had it"
    [ ! -e "$work/backoffice/Files/1234567.$kind" ] || fail "1234567.$kind is still on the back office"
done
if log_text "$work/register/Files/1234567.LOG" | grep -q "Setup file is not locally available"; then
    fail "the first start said the setup file is not available"
fi

kill -TERM "$tarvo_pid"
wait "$tarvo_pid"
rc=$?
tarvo_pid=
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
