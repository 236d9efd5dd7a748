# Shared steps of the demo picture cases: the demo with the render lines that make the picture repeat,
# a screenshot 3 s after the load, compared with the case's reference, then the quit.
# A case script sources common.sh and this file, calls e2e_begin "$@", then demo_view_case.

# The sanitized demo load on llvmpipe, 3 s of frames, the screenshot and the shut-down.
E2E_TIME_LIMIT=90

DEMO_VIEW_LINES=(
    "multisampling 0"
    "shadowtune 512 0 100 0"
    "gfx.postfx.motionblur.enabled no"
    "gfx.postfx.chromaticaberration.enabled no"
    "gfx.bloom.layers 1"
    "gfx.smoke no"
    "gfx.gldebug yes"
)

# demo_view_case NAME VEHICLE [LINE]...: VEHICLE "ghostview" looks from camera preset 2 (ctrl+2).
demo_view_case() {
    local name=$1 vehicle=$2
    shift 2
    e2e_workdir "${DEMO_VIEW_LINES[@]}" "$@"
    e2e_start -s demo.scn -v "$vehicle"
    e2e_wait_window
    e2e_wait_log "Scenario loading time: "
    e2e_pointer 320 240
    if [ "$vehicle" = ghostview ]; then
        e2e_keys ctrl+2
    fi
    sleep 3
    kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "3 s of frames"
    e2e_screenshot 320 240
    e2e_quit
    e2e_file_absent errors.txt
    e2e_log_lacks "** GL ERROR **"
    e2e_match_reference "$name"
}
