#!/usr/bin/env bash
# End-to-end: the README's driving sequence, key by key, takes the demo train from its braked start to
# above 10 km/h. The gauges the README names are read from the driver's physics log.
source "$(dirname "$0")/common.sh"
# the load, about 90 s for the brake pipe to fill, the start, and the sanitized build's slow frames
E2E_TIME_LIMIT=330
e2e_begin "$@"

# physicslog/demo_loco.dat: a line every 0.05 s; columns 1 simulated time (s), 2 speed (m/s), 9 brake
# cylinder and 10 brake pipe pressure (bar)
PHYSICS_LOG=physicslog/demo_loco.dat

# latest VALUE: the given column of the physics log's last complete line
latest() {
    tail -n 2 "$WORK/$PHYSICS_LOG" 2>/dev/null | head -n 1 | awk -v c="$1" '{ print $c }'
}

# wait_for WHAT SECONDS AWK_TEST: waits until the test holds for the last line's columns ($1, $2, $9, $10),
# answering the alerter with Space every 10 s as the README says.
wait_for() {
    local what=$1 limit=$((SECONDS + $2)) test=$3 acknowledged=$SECONDS
    until tail -n 2 "$WORK/$PHYSICS_LOG" 2>/dev/null | head -n 1 | awk "{ exit !($test) }"; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "$what"
        [ "$SECONDS" -lt "$limit" ] ||
            e2e_fail "$what: not within $2 s (speed $(latest 2) m/s, cylinder $(latest 9), pipe $(latest 10) bar)"
        if [ $((SECONDS - acknowledged)) -ge 10 ]; then
            e2e_keys space
            acknowledged=$SECONDS
        fi
        sleep 0.2
    done
}

# hold KEY SECONDS: the key held down for that much simulated time, however slow the frames come
hold() {
    local from
    from=$(latest 1)
    xdotool keydown "$1"
    wait_for "$1 held for $2 s" $((30 + 4 * $2)) "\$1 >= $from + $2"
    xdotool keyup "$1"
    sleep 0.3
}

e2e_workdir "shadowtune 512 0 100 0" "gfx.postfx.motionblur.enabled no" "gfx.postfx.chromaticaberration.enabled no" \
    "gfx.bloom.layers 1" "gfx.smoke no" "gfx.envmap.enabled no" "anisotropicfiltering 1" "physicslog yes"
e2e_start -s demo.scn -v demo_loco
e2e_wait_window
e2e_wait_log "Scenario loading time: "
e2e_pointer 320 240
# the driving mode hands the train to the player once the cab is entered
e2e_wait_log "demo_loco received command: [aidriverdisable]"
wait_for "the physics log" 30 '$1 + 0 > 0'

# 1. battery on, the buzzer answered
e2e_keys j space
# 2. the front pantograph up (about 15 s to the wire), M held until the line breaker closes
e2e_keys p
hold m 25
# 3. converter and compressor on
e2e_keys x c
# 4. the train brake handle at release: the pipe fills to 5 bar, the cylinder empties
e2e_keys KP_6
wait_for "the brake pipe filled and the brakes released" 240 '$10 >= 4.8 && $9 <= 0.1'
# 5. the independent brake fully off, the hand brake off
e2e_keys shift+KP_7
hold ctrl+KP_7 3
# 6. reverser forward
e2e_keys d
# 7. the notching relay on, the first notch, a moment for the line contactors, then the last series notch
e2e_keys g KP_Add
sleep 1
e2e_keys shift+KP_Add
wait_for "above 10 km/h" 60 '$2 > 10 / 3.6'

e2e_log_has "demo_loco received command: [notchingrelaytoggle]"
e2e_quit
if [ -f "$WORK/errors.txt" ] && [ "$(wc -l <"$WORK/errors.txt")" -gt 1 ]; then
    e2e_fail "errors.txt holds: $(tail -n +2 "$WORK/errors.txt" | head -n 5)"
fi
e2e_end
