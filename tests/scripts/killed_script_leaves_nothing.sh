#!/bin/bash
# A window test script killed with SIGKILL (no trap runs), once its X server,
# back office and program run: within moments none of the processes it
# started is left, and nothing of it is left in its temporary folder.
# Usage: killed_script_leaves_nothing.sh <tarvo binary> <source folder> <x_type>
set -u
tarvo=$(realpath "$1")
source=$(realpath "$2")
x_type=$(realpath "$3")
own=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-killed-XXXXXX")
mkdir "$own/tmp"
script_pid=
kept=()
# What the killed script left behind, ended here so that a failing run
# leaves nothing either: each process by its pid, checked to be the one seen.
cleanup() {
    [ -n "$script_pid" ] && kill -KILL "$script_pid" 2> /dev/null
    local entry
    for entry in ${kept[@]+"${kept[@]}"}; do
        alive "$entry" && kill -KILL "${entry%% *}" 2> /dev/null
    done
    rm -rf "$own"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    cat "$own/out.txt" 2> /dev/null | head -40
    exit 1
}

# "pid start-time" of a process (its start in clock ticks since boot tells
# it from a later one given the same number); empty when it is gone.
started() { [ -r "/proc/$1/stat" ] && sed 's/^.*) //' "/proc/$1/stat" 2> /dev/null | awk -v p="$1" '$1 != "Z" { print p, $20 }'; }
alive() { [ "$(started "${1%% *}")" = "$1" ]; }
# The processes under $1, each with its start time, its name after it.
tree() {
    local child
    for child in $(cat /proc/"$1"/task/*/children 2> /dev/null); do
        echo "$(started "$child") $(cat "/proc/$child/comm" 2> /dev/null)"
        tree "$child"
    done
}

TMPDIR="$own/tmp" /bin/bash "$source/tests/scripts/first_start_number_kept.sh" "$tarvo" "$source" "$x_type" \
    > "$own/out.txt" 2>&1 &
script_pid=$!
# Until the program runs beside its X server and back office.
running=
for _ in $(seq 600); do
    tree "$script_pid" > "$own/tree.txt"
    grep -q ' tarvo$' "$own/tree.txt" && grep -q ' Xvfb$' "$own/tree.txt" && { running=1; break; }
    kill -0 "$script_pid" 2> /dev/null || break
    sleep 0.1
done
[ -n "$running" ] || fail "the script did not start the program"
while read -r pid start name; do
    [ -n "$start" ] && kept+=("$pid $start")
done < "$own/tree.txt"
[ "${#kept[@]}" -ge 3 ] || fail "fewer processes than expected: $(cat "$own/tree.txt")"

kill -KILL "$script_pid"
wait "$script_pid" 2> /dev/null
script_pid=

# Within moments, none is left (a loaded machine may take a while).
for _ in $(seq 200); do
    left=
    for entry in "${kept[@]}"; do alive "$entry" && left="$left ${entry%% *}"; done
    [ -z "$left" ] && [ -z "$(ls -A "$own/tmp")" ] && break
    sleep 0.1
done
[ -z "$left" ] || fail "still running after the kill: $(ps -o pid=,comm= -p "${left# }" | tr '\n' ' ')"
[ -z "$(ls -A "$own/tmp")" ] || fail "left in the temporary folder: $(ls -A "$own/tmp")"
echo "PASS"
