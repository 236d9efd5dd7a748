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

# A case may load a scenario of tests/application/fixtures/scenery/ instead of demo.scn, and compare
# its screenshot with its reference by another rule.
DEMO_VIEW_FIXTURE=
DEMO_VIEW_MATCH=e2e_match_reference

# demo_view_case NAME VEHICLE [LINE]...: VEHICLE "ghostview" looks from camera preset 2 (ctrl+2).
demo_view_case() {
    local name=$1 vehicle=$2
    shift 2
    e2e_workdir "${DEMO_VIEW_LINES[@]}" "$@"
    [ -z "$DEMO_VIEW_FIXTURE" ] || e2e_scenery_fixture "$DEMO_VIEW_FIXTURE"
    demo_view_run "$name" "$vehicle"
}

# demo_shipped_case NAME REFERENCE VEHICLE [LINE]...: as demo_view_case, with the shipped settings'
# render lines instead of DEMO_VIEW_LINES and compared with REFERENCE, the same view with motion blur
# off; store mode (scripts/update-gfx-references) keeps that view with motion blur off as NAME.
demo_shipped_case() {
    local name=$1 reference=$2 vehicle=$3
    shift 3
    local lines=()
    mapfile -t lines < <(demo_shipped_render_lines)
    if [ -n "${E2E_STORE_REFERENCES:-}" ]; then
        lines+=("gfx.postfx.motionblur.enabled no")
        reference=$name
    fi
    e2e_workdir "${lines[@]}" "$@"
    demo_view_run "$reference" "$vehicle"
}

# The render lines of content/zq41.ini, less those the CI profile sets (the window size, the frame
# limit, multisampling, anisotropic filtering): on the software rasteriser they cost only time.
demo_shipped_render_lines() {
    sed -e 's://.*$::' -e 's/^[[:space:]]*//' "$SOURCE_DIR/content/zq41.ini" |
        grep -iE '^(gfx\.|vsync|fullscreen|shadowtune|fieldofview|basedrawrange|maxtexturesize|maxcabtexturesize|dynamiclights|rendercab|wireframe|smoke)' || true
}

# demo_view_run REFERENCE VEHICLE: the steps after the working directory.
demo_view_run() {
    local name=$1 vehicle=$2
    e2e_start -s "${DEMO_VIEW_FIXTURE:-demo.scn}" -v "$vehicle"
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
    "$DEMO_VIEW_MATCH" "$name"
}
