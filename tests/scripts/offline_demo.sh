# Sourced by the binary tests. copy_offline_demo DEMO HOME copies the demo
# store into HOME and points every host line of its Tarvo.ini (back office,
# FTP, web shop, Internet check) at a loopback port of the test's own, held
# bound but never listening by a helper while the script runs: connections
# there are refused at once, whatever runs on the demo's fixed ports (a
# scripts/fake-backoffice on 8080 and 2121 changes nothing). The helper's
# process id is in offline_port_pid (the caller's clean-up ends it; it also
# ends by itself with the script), the port in offline_port.
offline_port_pid=
offline_port=
copy_offline_demo() {
    cp -a "$1/." "$2/" || return 1
    coproc OFFLINE_PORT { exec /usr/bin/python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
sys.stdin.read()
'; }
    offline_port_pid=$OFFLINE_PORT_PID
    read -r offline_port <&"${OFFLINE_PORT[0]}" || return 1
    local at="127.0.0.1:$offline_port"
    sed -i -e "s|^FtpHost=.*|FtpHost=$at|" -e "s|^ServerHost1=.*|ServerHost1=$at|" \
        -e "s|^Shop1Host=.*|Shop1Host=$at|" -e "s|^InternetCheckUrl=.*|InternetCheckUrl=http://$at/|" \
        "$2/Tarvo.ini" || return 1
    [ "$(grep -c "$at" "$2/Tarvo.ini")" -eq 4 ]
}
