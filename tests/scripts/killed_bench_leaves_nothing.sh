#!/bin/bash
# A benchmark killed with SIGKILL in the middle of its run leaves its folder
# (no destructor runs); the next run of a benchmark on the machine removes
# it, and at its own end nothing of either is left in the temporary folder.
# Usage: killed_bench_leaves_nothing.sh <bench_online binary>
set -u
bench=$(realpath "$1")
own=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-killed-bench-XXXXXX")
mkdir "$own/tmp"
bench_pid=
cleanup() {
    [ -n "$bench_pid" ] && kill -KILL "$bench_pid" 2> /dev/null
    rm -rf "$own"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
folders() { find "$own/tmp" -mindepth 1 -maxdepth 1 -name 'tarvo-bench-online*' | head -1; }

TMPDIR="$own/tmp" "$bench" --benchmark_filter=BM_FetchPurchaseOrder_400 > "$own/out.txt" 2>&1 &
bench_pid=$!
# Until its register's files are there.
left=
for _ in $(seq 600); do
    left=$(folders)
    [ -n "$left" ] && [ -e "$left/Files/1234567.LOG" ] && break
    kill -0 "$bench_pid" 2> /dev/null || fail "the benchmark ended before it was killed: $(cat "$own/out.txt")"
    sleep 0.05
done
[ -n "$left" ] || fail "the benchmark made no folder"
kill -KILL "$bench_pid"
wait "$bench_pid" 2> /dev/null
bench_pid=
[ -d "$left" ] || fail "the killed run's folder went although nothing ran to remove it"

# The next run, once to its end.
TMPDIR="$own/tmp" TARVO_BENCH_ONCE=1 "$bench" --benchmark_filter=BM_FetchPurchaseOrder_400 \
    --benchmark_min_time=0 > "$own/out2.txt" 2>&1 || fail "the next run failed: $(cat "$own/out2.txt")"
[ ! -e "$left" ] || fail "the killed run's folder is still there after the next run: $left"
[ -z "$(ls -A "$own/tmp")" ] || fail "left in the temporary folder: $(ls -A "$own/tmp")"
echo "PASS"
