#!/usr/bin/env bash
# Lockstep on loopback: a server, a driving client, a late joiner through a relay that cuts its link,
# hostile inputs, a killed client and a joiner replayed from the recording alone; every peer must
# hold the same state at every frame. Arguments: ZQ41_NETPEER SOURCE_DIR.
set -euo pipefail

NETPEER=$1
SOURCE_DIR=$2
DATA="$SOURCE_DIR/tests/network/data"
# shellcheck source=../../support/x_server.sh
source "$SOURCE_DIR/tests/support/x_server.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/zq41-lockstep.XXXXXX")
LIMIT=$((SECONDS + 280))
RELAY_PID=
FAILED=0

# every child is killed by its pid; the subshells then stop their X servers
teardown() {
    local name pid
    for name in S C1 C2 C3; do
        if [ -s "$ROOT/$name.pid" ]; then
            pid=$(cat "$ROOT/$name.pid")
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    if [ -n "$RELAY_PID" ]; then
        kill -9 "$RELAY_PID" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    if [ "$FAILED" -eq 0 ] && [ -z "${LOCKSTEP_KEEP:-}" ]; then
        rm -rf "$ROOT"
    else
        echo "lockstep: files kept in $ROOT"
    fi
}
trap teardown EXIT
trap 'exit 124' TERM

fail() {
    FAILED=1
    echo "lockstep: FAILED: $*"
    exit 1
}

check() {
    echo "lockstep: $1: passed"
}

check_failed() {
    FAILED=1
    echo "lockstep: $1: FAILED: $2"
}

# peer NAME [--line TEXT]... -- ARGS...: the peer in a subshell with its own X server.
peer() {
    local name=$1
    shift
    (
        trap - EXIT TERM
        x_server_start || exit 1
        "$NETPEER" run "$ROOT/$name" "$@" >"$ROOT/$name.out" 2>"$ROOT/$name.err" &
        echo $! >"$ROOT/$name.pid"
        local status=0
        wait $! || status=$?
        echo "$status" >"$ROOT/$name.status"
        x_server_stop
    ) &
    until [ -s "$ROOT/$name.pid" ]; do
        [ "$SECONDS" -lt "$LIMIT" ] || fail "$name did not start"
        sleep 0.05
    done
}

# wait_frame NAME K: NAME has written its checksum of frame K.
wait_frame() {
    until grep -q "^$2 " "$ROOT/$1/checksums.txt" 2>/dev/null; do
        [ ! -s "$ROOT/$1.status" ] || fail "$1 ended (exit $(cat "$ROOT/$1.status")) before frame $2"
        [ "$SECONDS" -lt "$LIMIT" ] || fail "$1 did not reach frame $2"
        sleep 0.05
    done
}

wait_file() {
    until [ -s "$1" ]; do
        [ "$SECONDS" -lt "$LIMIT" ] || fail "no $1"
        sleep 0.05
    done
}

wait_exit() {
    until [ -s "$ROOT/$1.status" ]; do
        [ "$SECONDS" -lt "$LIMIT" ] || fail "$1 did not end"
        sleep 0.05
    done
}

# 1. the server
peer S --line "network.server tcp 127.0.0.1:0" --line "randomseed 4242" --line "humanctrlvehicle ghostview" \
    --bound 900 -- -s demo.scn
wait_file "$ROOT/S/port.txt"
PORT=$(cat "$ROOT/S/port.txt")

# 2. the driving client
peer C1 --line "network.client tcp 127.0.0.1:$PORT" --line "humanctrlvehicle demo_loco" \
    --script "$DATA/c1_script.txt" --bound 900 -- -s placeholder.scn

# 3. the late joiner through the relay
mkdir -p "$ROOT/relay"
"$NETPEER" relay "$ROOT/relay" "$PORT" >"$ROOT/relay.out" 2>&1 &
RELAY_PID=$!
wait_file "$ROOT/relay/port.txt"
wait_frame S 400
peer C2 --line "network.client tcp 127.0.0.1:$(cat "$ROOT/relay/port.txt")" --line "humanctrlvehicle ghostview" \
    --bound 900 -- -s placeholder.scn

# 5. hostile inputs, each on a fresh connection
wait_frame S 450
timeout 60 "$NETPEER" hostile "$PORT" >"$ROOT/hostile.out" 2>&1 || fail "the hostile sender failed"

# 4. the relay cuts the late joiner's link
wait_frame S 600
touch "$ROOT/relay/cut"

# 6. the driving client dies
wait_frame S 700
kill -9 "$(cat "$ROOT/C1.pid")"

# 7. a joiner once the server holds, from the recording alone
wait_frame S 900
peer C3 --line "network.client tcp 127.0.0.1:$PORT" --line "humanctrlvehicle ghostview" --bound 900 \
    -- -s placeholder.scn
wait_exit C3

# 8. the late joiner ends at its bound, then the server
wait_exit C2
touch "$ROOT/S/stop" "$ROOT/relay/stop"
wait_exit S
wait "$RELAY_PID" 2>/dev/null || true
RELAY_PID=
wait_exit C1

# ---- checks
count_lines() {
    local count
    count=$(grep -cxF -- "$2" "$ROOT/$1/log.txt" 2>/dev/null || true)
    echo "${count:-0}"
}

last_frame() { tail -n 1 "$ROOT/$1/checksums.txt" 2>/dev/null | cut -d' ' -f1 || true; }

files=()
for name in S C1 C2 C3; do
    [ -f "$ROOT/$name/checksums.txt" ] && files+=("$ROOT/$name/checksums.txt")
done
problems=$(awk '{ if ($1 in seen && seen[$1] != $2) print "frame " $1 " differs in " FILENAME; seen[$1] = $2 }' \
    "${files[@]}" | head -n 5 || true)
for name in S C2 C3; do
    [ "$(last_frame $name)" = 900 ] || problems+=" $name reached $(last_frame $name);"
done
[ "$(last_frame C1)" -ge 650 ] 2>/dev/null || problems+=" C1 reached $(last_frame C1);"
if [ -z "$problems" ]; then check same_state_each_frame; else check_failed same_state_each_frame "$problems"; fi

problems=
for frame in 300 600 900; do
    for name in C1 C2 C3; do
        file="$ROOT/$name/world_$frame.txt"
        [ -f "$file" ] || continue
        if ! cmp -s "$ROOT/S/world_$frame.txt" "$file"; then
            problems+=" world_$frame.txt of $name: $(diff "$ROOT/S/world_$frame.txt" "$file" | grep -m 1 '^[<>]');"
        fi
    done
done
if [ -z "$problems" ]; then check same_world_at_frame; else check_failed same_world_at_frame "$problems"; fi

problems=
for name in C1 C2 C3; do
    grep -qF "net: desync!" "$ROOT/$name/log.txt" && problems+=" $name logged a desync;"
    grep -qxF "using simulation seed: 4242" "$ROOT/$name/log.txt" || problems+=" $name lacks the seed;"
    grep -qF 'Loading scenario "demo.scn"' "$ROOT/$name/log.txt" || problems+=" $name did not load demo.scn;"
done
if [ -z "$problems" ]; then check no_desync; else check_failed no_desync "$problems"; fi

problems=
accepted=$(count_lines S "net: client accepted")
[ "$accepted" -eq 7 ] || problems+=" $accepted clients accepted, expected 7;"
dropped=$(count_lines S "net: peer dropped")
# nine hostile connections, the killed client and the cut link at least
[ "$dropped" -ge 11 ] || problems+=" $dropped peers dropped;"
while IFS= read -r line; do
    [ "$(count_lines S "$line")" -eq 1 ] || problems+=" \"$line\" $(count_lines S "$line") times;"
done <"$DATA/refusal_lines.txt"
for name in S C1; do
    grep -qxF "demo_loco received command: [mastercontrollerincrease]" "$ROOT/$name/log.txt" ||
        problems+=" $name lacks the master controller command;"
done
for name in S C1 C2 C3; do
    grep -qxF "net: assigning id 1 to vehicle demo_loco" "$ROOT/$name/log.txt" || problems+=" $name lacks C1's cab id 1;"
done
[ "$(count_lines C2 "net: peer dropped")" -eq 1 ] || problems+=" C2 dropped $(count_lines C2 "net: peer dropped") times;"
[ "$(count_lines C2 "net: socket connected")" -eq 2 ] ||
    problems+=" C2 connected $(count_lines C2 "net: socket connected") times;"
recording=$("$NETPEER" recording "$ROOT/S/backbuffer.bin")
[ "$recording" = "frames 900 other 0" ] || problems+=" the recording holds: $recording;"
for name in S C2 C3; do
    [ "$(cat "$ROOT/$name.status")" = 0 ] || problems+=" $name ended with $(cat "$ROOT/$name.status");"
done
[ "$(cat "$ROOT/C1.status")" = 137 ] || problems+=" C1 ended with $(cat "$ROOT/C1.status"), not by the kill;"
for name in S C1 C2 C3; do
    if grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:' "$ROOT/$name.err"; then
        problems+=" sanitizer report from $name;"
    fi
done
if [ -z "$problems" ]; then check peers_and_recording; else check_failed peers_and_recording "$problems"; fi

[ "$FAILED" -eq 0 ] || exit 1
echo "lockstep: passed"
