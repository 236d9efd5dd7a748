#!/usr/bin/env bash
# End-to-end: Tab opens the map over map.scn; its window shows the line (grey) and the standing trains'
# tracks (red), nothing reaches errors.txt, and the program quits cleanly.
source "$(dirname "$0")/common.sh"
E2E_TIME_LIMIT=120
e2e_begin "$@"

e2e_workdir "gui.defaultwindows no" "multisampling 0"
cp "$SOURCE_DIR"/tests/ui/fixtures/scenery/* "$WORK/scenery/"
e2e_start -s map.scn -v ghostview
e2e_wait_window
e2e_wait_frame 8
e2e_pointer 630 470
e2e_keys Tab
sleep 1
e2e_screenshot 630 470
e2e_quit

# the window's place and size as the GUI kept them at the exit (imgui.ini), at its first use
read -r x y w h < <(awk -F'[=,]' '
    /^\[Window\]\[/ { inside = ($0 ~ /###Map\]$/) }
    inside && /^Pos=/ { x = $2; y = $3 }
    inside && /^Size=/ { w = $2; h = $3 }
    END { print x, y, w, h }' "$WORK/imgui.ini")
[ -n "$h" ] || e2e_fail "imgui.ini has no map window"
echo "e2e: map window at $x, $y, $w x $h"
[ "$w" -ge 200 ] && [ "$h" -ge 200 ] || e2e_fail "the map window is $w x $h, expected at least 200 x 200"
[ -x "$PNG_PROBE" ] || e2e_fail "no PNG probe given"
red=$("$PNG_PROBE" --count "$WORK/$SHOT" "$x" "$y" "$w" "$h" 255 0 0)
grey=$("$PNG_PROBE" --count "$WORK/$SHOT" "$x" "$y" "$w" "$h" 128 128 128)
echo "e2e: $red red and $grey grey pixels in the map window"
[ "$red" -ge 10 ] || e2e_fail "$red red pixels in the map window"
[ "$grey" -ge 10 ] || e2e_fail "$grey grey pixels in the map window"
# errors.txt, when the run made one, holds only its header
if [ -f "$WORK/errors.txt" ] && [ "$(wc -l <"$WORK/errors.txt")" -gt 1 ]; then
    e2e_fail "errors.txt holds: $(tail -n +2 "$WORK/errors.txt" | head -n 5)"
fi
e2e_end
