#!/usr/bin/env bash
# End-to-end: the demo from the locomotive's cab on the legacy renderer matches its reference picture; a click at
# the reverser key operates it, a click on the bare desk operates nothing.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# the points, in window pixels, that the in-process cab case finds on the same view
CLICKS="$SOURCE_DIR/tests/application/e2e/reference/legacy_cab.click"
[ -f "$CLICKS" ] || e2e_fail "no click points $CLICKS"
read -r _ KEY_X KEY_Y < <(grep '^dirkey: ' "$CLICKS")
read -r _ DESK_X DESK_Y < <(grep '^desk: ' "$CLICKS")

# still needles, as in the modern cab case
demo_view_start demo_loco "gfxrenderer legacy" "gfx.reflections.framerate 0" "deltaoverride 1000000"
e2e_settle_frames "$DEMO_VIEW_FRAMES"
e2e_screenshot 320 240
e2e_log_lacks "failed to locate player train"
"$DEMO_VIEW_MATCH" legacy_cab

commands() { grep -c 'received command: ' "$WORK/log.txt" || true; }
BEFORE=$(commands)
e2e_click "$KEY_X" "$KEY_Y"
for _ in $(seq 30); do
    grep -qF 'received command: [reverserincrease]' "$WORK/log.txt" && break
    sleep 0.1
done
grep -qF 'received command: [reverserincrease]' "$WORK/log.txt" || e2e_fail "no reverser command within 3 s"
[ "$(commands)" -eq $((BEFORE + 1)) ] || e2e_fail "not one command after the key click"
e2e_click "$DESK_X" "$DESK_Y"
sleep 3
[ "$(commands)" -eq $((BEFORE + 1)) ] || e2e_fail "the desk click operated something"

e2e_quit
# the map panel works on the modern renderer only, and says so
e2e_errors_only "map not supported on old renderer"
e2e_log_lacks "** GL ERROR **"
e2e_end
