#!/usr/bin/env bash
# End-to-end: a server and a client on loopback; a key on the client reaches both, a quit on the server ends both.
source "$(dirname "$0")/common.sh"
E2E_TIME_LIMIT=90
e2e_begin "$@"

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# the port is free when chosen; another process may take it before the server binds, so one retry
for attempt in 1 2; do
    PORT=$(free_port)
    e2e_workdir "network.server tcp 127.0.0.1:$PORT" "randomseed 4242"
    e2e_start -s demo.scn -v ghostview
    e2e_wait_window
    until grep -qF -- "net: failed to open \"127.0.0.1:$PORT\": bind" "$WORK/log.txt" 2>/dev/null ||
        grep -qF -- "Scenario loading time: " "$WORK/log.txt" 2>/dev/null; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "loading the scenario"
        sleep 0.05
    done
    if ! grep -qF -- "net: failed to open \"127.0.0.1:$PORT\": bind" "$WORK/log.txt"; then
        break
    fi
    [ "$attempt" -eq 1 ] || e2e_fail "the server could not bind twice"
    kill -9 "$ZQ41_PID"
    wait "$ZQ41_PID" 2>/dev/null || true
    ZQ41_PID=
done
SERVER_WORK=$WORK
# a window without the focus pauses ("inactivepause"), and a paused server's cabs take no commands
e2e_pointer 320 240

CLIENT_WORK=$(mktemp -d "${TMPDIR:-/tmp}/zq41-e2e.XXXXXX")
WORK=$CLIENT_WORK
e2e_workdir "network.client tcp 127.0.0.1:$PORT"
CLIENT_WORK=$WORK
WORK=$SERVER_WORK
e2e_start_second "$CLIENT_WORK" -s placeholder.scn -v demo_loco

client_log_wait() {
    while ! grep -qF -- "$1" "$CLIENT_WORK/log.txt" 2>/dev/null; do
        kill -0 "$SECOND_PID" 2>/dev/null || e2e_fail "the client ended before logging: $1"
        sleep 0.05
    done
}
client_log_wait "net: accept received"
client_log_wait "net: assigning id 1 to vehicle demo_loco"
client_log_wait "Scenario loading time: "

# the client's own display: its window, with the pointer in it for the focus
client_window=
until [ -n "$client_window" ]; do
    client_window=$(DISPLAY=$SECOND_DISPLAY XAUTHORITY=$SECOND_XAUTHORITY \
        xdotool search --onlyvisible --classname '^zq41window$' 2>/dev/null | head -n 1 || true)
    [ -n "$client_window" ] || sleep 0.05
done
client_xdotool() {
    DISPLAY=$SECOND_DISPLAY XAUTHORITY=$SECOND_XAUTHORITY xdotool "$@"
}
client_xdotool mousemove --window "$client_window" 320 240
# a key in the first frames after loading can be lost before the window takes input: press again
# until the command comes back from the server
line="demo_loco received command: [mastercontrollerincrease]"
for press in $(seq 1 10); do
    client_xdotool key KP_Add
    limit=$((SECONDS + 3))
    while ! grep -qF -- "$line" "$CLIENT_WORK/log.txt" 2>/dev/null && [ "$SECONDS" -lt "$limit" ]; do
        kill -0 "$SECOND_PID" 2>/dev/null || e2e_fail "the client ended before the key came back"
        sleep 0.05
    done
    grep -qF -- "$line" "$CLIENT_WORK/log.txt" && break
done
client_log_wait "$line"
e2e_wait_log "demo_loco received command: [mastercontrollerincrease]"

# the quit travels in a frame: both end
e2e_pointer 320 240
e2e_keys F10 y
e2e_wait_exit 10
e2e_expect_status 0
e2e_second_wait_exit 10
[ "$SECOND_STATUS" -eq 0 ] || e2e_fail "the client ended with $SECOND_STATUS"
e2e_log_lacks "net: desync!"
grep -qF -- "net: desync!" "$CLIENT_WORK/log.txt" && e2e_fail "the client logged a desync"
e2e_end
