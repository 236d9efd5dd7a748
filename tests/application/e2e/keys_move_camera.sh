#!/usr/bin/env bash
# End-to-end: a key bound to "moveforward" in the binding file moves the free camera while held and stops it after.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

# the position of camera preset DIGIT from its "camera ... DIGIT endcamera" line: "X Y Z YAW_DEGREES"
preset() {
    grep -E "^camera .* $1 endcamera$" "$WORK/log.txt" | tail -n 1 | awk '{ print $2, $3, $4, $6 }'
}

# the light render lines: the camera is timed against the keys, so frames must come often
e2e_workdir "shadowtune 512 0 100 0" "gfx.postfx.motionblur.enabled no" "gfx.postfx.chromaticaberration.enabled no" \
    "gfx.bloom.layers 1" "gfx.smoke no" "gfx.envmap.enabled no" "anisotropicfiltering 1"
# "k" has no default binding, so the file's line is the only one on it
printf 'moveforward k\r\n' >"$WORK/zq41_input-keyboard.ini"
e2e_start -s demo.scn -v ghostview
e2e_wait_window
e2e_wait_log "Scenario loading time: "
e2e_pointer 320 240
sleep 0.5
e2e_keys ctrl+9
e2e_wait_log " 9 endcamera"
# 1.5 s, not 1: about 3.2 m a second, so a slow frame around either event cannot leave it short of 3 m
xdotool keydown k
sleep 1.5
xdotool keyup k
# the camera coasts a little after the release, and longer when a loaded machine draws slow frames
sleep 1
e2e_keys ctrl+8
e2e_wait_log " 8 endcamera"
sleep 1
e2e_keys ctrl+7
e2e_wait_log " 7 endcamera"

read -r x9 y9 z9 yaw9 <<<"$(preset 9)"
read -r x8 y8 z8 _ <<<"$(preset 8)"
read -r x7 y7 z7 _ <<<"$(preset 7)"
# the view looks along (-sin yaw, 0, -cos yaw)
awk -v x9="$x9" -v z9="$z9" -v x8="$x8" -v z8="$z8" -v yaw="$yaw9" 'BEGIN {
    r = yaw * 3.14159265358979 / 180
    along = (x8 - x9) * -sin(r) + (z8 - z9) * -cos(r)
    exit !(along >= 3) }' || e2e_fail "preset 8 ($x8 $y8 $z8) is not 3 m ahead of preset 9 ($x9 $y9 $z9)"
awk -v x8="$x8" -v y8="$y8" -v z8="$z8" -v x7="$x7" -v y7="$y7" -v z7="$z7" 'BEGIN {
    d = sqrt((x7 - x8) ^ 2 + (y7 - y8) ^ 2 + (z7 - z8) ^ 2)
    exit !(d <= 0.5) }' || e2e_fail "the camera went on after the key: preset 7 ($x7 $y7 $z7), preset 8 ($x8 $y8 $z8)"
e2e_quit
e2e_end
