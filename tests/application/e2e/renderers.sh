#!/usr/bin/env bash
# End-to-end: the legacy renderer (GL 2.1) and GLES through EGL each start, draw and quit; together they refuse to start.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

for setting in "gfxrenderer simple" "gfx.usegles yes"; do
    echo "e2e: $setting"
    e2e_workdir "$setting"
    e2e_no_launcher_background
    e2e_start
    e2e_wait_window
    e2e_wait_log "translation: "
    # a drawn frame in the screenshot, RGBA under GLES: the legacy renderer's not-ready frame, the modern frame's black
    e2e_screenshot 320 240
    format=RGB
    [ "$setting" = "gfx.usegles yes" ] && format=RGBA
    mapfile -t probe < <(e2e_probe 320 477)
    [ "${probe[0]}" = "640 480 $format" ] || e2e_fail "screenshot is ${probe[0]}, expected 640 480 $format"
    expected=$E2E_LEGACY_CLEAR_RGB
    [ "$setting" = "gfx.usegles yes" ] && expected="0 0 0"
    e2e_expect_colour "bottom row" "${probe[1]}" "$expected"
    e2e_quit
    e2e_file_exists marker.txt
done

echo "e2e: gfxrenderer simple with gfx.usegles yes"
e2e_workdir "gfxrenderer simple" "gfx.usegles yes"
e2e_start
e2e_wait_exit 20
e2e_expect_status 1
e2e_log_has "legacy renderer not supported in gles mode"
e2e_end
