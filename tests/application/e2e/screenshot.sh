#!/usr/bin/env bash
# End-to-end: Print writes the frame as an upright 640 × 480 RGB PNG into "screenshots".
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "loadinglog no"
e2e_no_launcher_background
e2e_start
e2e_wait_window
e2e_wait_log "translation: "
# (10, 10) shows the menu bar at the top of the frame
e2e_screenshot 10 10
mapfile -t probe < <(e2e_probe 320 2 320 477)
[ "${probe[0]}" = "640 480 RGB" ] || e2e_fail "screenshot is ${probe[0]}, expected 640 480 RGB"
# upright: the menu bar is at the top, the modern renderer's black frame at the bottom
e2e_expect_colour "top row" "${probe[1]}" "$E2E_MENU_BAR_RGB"
e2e_expect_colour "bottom row" "${probe[2]}" "0 0 0"
e2e_quit
e2e_file_exists marker.txt
e2e_end
