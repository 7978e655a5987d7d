# Sourced by the scripts that drive the real program's window (not a test
# of its own): waiting, free ports and a private X server. The script
# defines fail() and, once the program runs, tarvo_pid.

# What the script starts ends with it, however it ends, and its folder (and
# any files beside it) named in the arguments go: its exit trap does that
# when it runs, and a watcher of its own
# (tests/tools/script_guard.py) when it does not (SIGKILL runs no trap).
# Call it once the folder is made, before anything is started. Qt's runtime
# folder goes in it too (else Qt makes one in the temporary folder).
guard_script() {
    export TARVO_SCRIPT_GUARD="$$-$RANDOM$RANDOM-$(date +%s%N)"
    mkdir -m 700 "$1/.runtime" && export XDG_RUNTIME_DIR="$1/.runtime"
    local guard ready=
    exec {guard}< <(exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../tools/script_guard.py" "$$" \
        "$TARVO_SCRIPT_GUARD" "$@" < /dev/null 2> /dev/null)
    read -r -t 30 -u "$guard" ready
    exec {guard}<&-
    [ "$ready" = ready ] || {
        echo "FAIL: the script's watcher did not start"
        exit 1
    }
}
# Waits up to 30 s for a command to succeed.
wait_for() {
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# The same while the program runs.
wait_running() {
    for _ in $(seq 300); do
        "$@" && return 0
        kill -0 "$tarvo_pid" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The events of the log file $1 one a line, without their date and time: the
# lines a long one went on over (indented by two blanks) joined back, to a
# line full to its last column as they are, to any other with one blank.
# What a script greps, whatever the length of the folders an event names.
log_text() {
    LC_ALL=C awk '{
        sub(/\r$/, "")
        if (length($0) < 20) next
        t = substr($0, 21)
        full = length(t) >= 120 && substr(t, 120, 1) != " "
        sub(/ +$/, "", t)
        if (substr(t, 1, 2) == "  " && n) ev = ev (last_full ? "" : " ") substr(t, 3)
        else { if (n) print ev; ev = t; n = 1 }
        last_full = full
    }
    END { if (n) print ev }' "$1"
}
# A TCP port on 127.0.0.1 no one holds at the moment.
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Starts a private X server (its pid in xvfb_pid, for the script's cleanup)
# and points DISPLAY at it; $work/display gets its number.
start_x_server() {
    exec 3> "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    wait_for grep -q . "$work/display" || fail "no X server"
    export DISPLAY=":$(head -1 "$work/display")"
}
# The trap of a script that runs the program beside an FTP server and an
# Internet check: ends each that was started (tarvo_pid, ftp_pid, http_pid,
# xvfb_pid, empty when not) and removes $work.
end_program_and_servers() {
    [ -n "$tarvo_pid" ] && kill -KILL "$tarvo_pid" 2> /dev/null
    [ -n "$ftp_pid" ] && kill "$ftp_pid" 2> /dev/null
    [ -n "$http_pid" ] && kill "$http_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
# The port a test server printed on its "PORT n" line in file $1.
port_of() { sed -n 's/^PORT \([0-9]*\).*/\1/p' "$1" | head -1; }
# Starts the back office of a script: ftp_server.py (the path in $1) on the
# folder $2 for store12 with password s3cret, misbehaving as $3 says when
# given, and an Internet check answering from $work/www; their pids in
# ftp_pid and http_pid, their ports on the PORT lines of $work/ftp.txt and
# $work/http.txt.
start_back_office() {
    /usr/bin/python3 "$1" "$2" store12 s3cret ${3:+"$3"} > "$work/ftp.txt" 2>&1 &
    ftp_pid=$!
    wait_for grep -q PORT "$work/ftp.txt" || fail "no FTP server"
    mkdir -p "$work/www"
    echo ok > "$work/www/index.html"
    /usr/bin/python3 -c '
import http.server, socketserver, sys, os
os.chdir(sys.argv[1])
s = socketserver.TCPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
print("PORT", s.server_address[1], flush=True)
s.serve_forever()' "$work/www" > "$work/http.txt" 2> /dev/null &
    http_pid=$!
    wait_for grep -q PORT "$work/http.txt" || fail "no HTTP server"
}
