#!/usr/bin/env bash
# Soak: the demo scenario runs SOAK_MINUTES simulated minutes (default 60) as fast as the machine
# allows, and must end clean: exit 0, errors.txt with only its header, and a peak RSS that grows
# less than 5 % from minute 10 to the end.
# Arguments: ZQ41_BINARY SOURCE_DIR [PNG_PROBE]; scripts/soak runs it on the release build.
source "$(dirname "$0")/common.sh"
SOAK_MINUTES=${SOAK_MINUTES:-60}
[[ $SOAK_MINUTES =~ ^[0-9]+$ ]] && [ "$SOAK_MINUTES" -ge 11 ] || {
    echo "soak: the length is a whole number of simulated minutes, at least 11"
    exit 2
}
# about two simulated minutes a second on the sanitized build; the rest is the load and the shut-down
E2E_TIME_LIMIT=$((SOAK_MINUTES * 2 + 50))
e2e_begin "$@"
# The allocator's quarantine would fill over the run and read as growth; the program's own heap is
# what is measured.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"

# soak_read_clock: CLOCK_NOW becomes the simulated minutes since the first clock line the demo
# logs every 10 s (-1 before it); a day's wrap past midnight is counted on.
CLOCK_FIRST=
CLOCK_DAYS=0
CLOCK_LAST=
CLOCK_NOW=-1
soak_read_clock() {
    local line minute
    line=$(grep -F 'Memcell __simulation.time: ' "$WORK/log.txt" 2>/dev/null | tail -n 1 || true)
    [[ $line =~ \[([0-9]+)\.[0-9]+\]\ \[([0-9]+)\.[0-9]+\]$ ]] || return 0
    minute=$((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
    if [ -n "$CLOCK_LAST" ] && [ "$minute" -lt "$CLOCK_LAST" ]; then
        CLOCK_DAYS=$((CLOCK_DAYS + 1))
    fi
    CLOCK_LAST=$minute
    [ -n "$CLOCK_FIRST" ] || CLOCK_FIRST=$minute
    CLOCK_NOW=$((CLOCK_DAYS * 1440 + minute - CLOCK_FIRST))
}

# soak_wait_until MINUTES: waits until the run has simulated that many minutes.
soak_wait_until() {
    soak_read_clock
    while [ "$CLOCK_NOW" -lt "$1" ]; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "$1 simulated minutes"
        sleep 0.2
        soak_read_clock
    done
}

peak_rss_kib() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$ZQ41_PID/status"
}

# A fixed step of 0.5 s simulated time a frame (the physics sub-steps it), nothing drawn, no frame limit.
e2e_workdir "deltaoverride 2" "gfx.skiprendering yes" "fpslimit 0"
e2e_start -s demo.scn -v ghostview
e2e_wait_window
e2e_wait_log "Scenario loading time: "
soak_wait_until 0
soak_wait_until 10
rss_10=$(peak_rss_kib)
soak_wait_until "$SOAK_MINUTES"
rss_end=$(peak_rss_kib)
e2e_quit

errors=0
if [ -f "$WORK/errors.txt" ]; then
    errors=$(($(wc -l <"$WORK/errors.txt") - 1))
fi
bad_lines=$(grep -cE 'Bad|Failed' "$WORK/log.txt" || true)
echo "soak: simulated time $CLOCK_NOW min"
echo "soak: peak RSS at minute 10: $((rss_10 / 1024)) MiB, at minute $SOAK_MINUTES: $((rss_end / 1024)) MiB"
echo "soak: errors.txt lines after its header: $errors"
echo "soak: \"Bad\"/\"Failed\" lines in log.txt: $bad_lines"

[ "$errors" -eq 0 ] || e2e_fail "errors.txt holds: $(tail -n +2 "$WORK/errors.txt" | head -n 5)"
# growth below 5 %: rss_end * 100 < rss_10 * 105
[ $((rss_end * 100)) -lt $((rss_10 * 105)) ] ||
    e2e_fail "peak RSS grew from $rss_10 KiB to $rss_end KiB, 5 % or more"
e2e_end
