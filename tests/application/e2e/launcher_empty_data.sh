#!/usr/bin/env bash
# End-to-end: without "scenery" and "dynamic" the launcher still starts, logs both stopped scans, opens
# its scenario and vehicle lists and quits from its menu.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "width 1280" "height 960" "ui.scale 1" "ui.fontsize 13"
rm -rf "$WORK/scenery" "$WORK/dynamic"
e2e_start
e2e_wait_window
e2e_wait_title ZQ41
e2e_wait_log "translation: "
for line in "Bad file: scenario scan stopped: " "Bad file: skin database scan stopped: "; do
    grep -qF -- "$line" "$WORK/errors.txt" 2>/dev/null || e2e_fail "errors.txt lacks: $line"
done

# the main menu: 200 px wide at 66 % / 50 % of the window, four buttons 19 px high 4 px apart after the
# window's 8 px padding (font 13, the library's default sizes); the panels open beside it at the
# library's first place (60, 60)
menu_x=945
scenario_list_y=497
vehicle_list_y=520
quit_y=566
e2e_pointer "$menu_x" "$scenario_list_y"
sleep 0.3
xdotool click 1
sleep 0.3
e2e_pointer "$menu_x" "$vehicle_list_y"
sleep 0.3
xdotool click 1
sleep 1
kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "the lists were drawn"
e2e_screenshot "$menu_x" "$quit_y"
e2e_pointer "$menu_x" "$quit_y"
sleep 0.3
xdotool click 1
e2e_wait_exit 15
e2e_expect_status 0
e2e_file_exists marker.txt
e2e_end
