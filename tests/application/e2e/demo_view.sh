# Shared steps of the demo picture cases: the demo with the render lines that make the picture repeat,
# a screenshot after a fixed number of the driving mode's frames, compared with the case's reference,
# then the quit. A case script sources common.sh and this file, calls e2e_begin "$@", then
# demo_view_case (or the steps it is made of: demo_view_start, its own keys, demo_view_shot).

# The sanitized demo load on llvmpipe, the frames and the shut-down, on one busy core too.
E2E_TIME_LIMIT=180

# The frames before the screenshot (a power of two): the cab's gauges and levers and the view have
# settled by then, however long the machine takes to draw them.
DEMO_VIEW_FRAMES=64

# A fixed step per frame (the CI profile's 30 frames a second): the world at the screenshot is the
# same however long the frames took to draw. A case's own "deltaoverride" line comes later and wins.
DEMO_VIEW_LINES=(
    "deltaoverride 30"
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
# The error lines a case expects (errors.txt is otherwise absent).
DEMO_VIEW_ERRORS=()

# demo_view_start VEHICLE [LINE]...: the demo loaded with the render lines and the given ones, the
# pointer in the window; VEHICLE "ghostview" looks from camera preset 2 (ctrl+2).
demo_view_start() {
    local vehicle=$1
    shift
    e2e_workdir "${DEMO_VIEW_LINES[@]}" "$@"
    demo_view_launch "$vehicle"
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
    demo_view_launch "$vehicle"
    demo_view_shot "$reference"
}

# The render lines of content/zq41.ini, less those the CI profile sets (the window size, the frame
# limit, multisampling, anisotropic filtering): on the software rasteriser they cost only time.
demo_shipped_render_lines() {
    sed -e 's://.*$::' -e 's/^[[:space:]]*//' "$SOURCE_DIR/content/zq41.ini" |
        grep -iE '^(gfx\.|vsync|fullscreen|shadowtune|fieldofview|basedrawrange|maxtexturesize|maxcabtexturesize|dynamiclights|rendercab|wireframe|smoke)' || true
}

# demo_view_launch VEHICLE: the steps after the working directory, up to the pointer in the window.
demo_view_launch() {
    local vehicle=$1
    [ -z "$DEMO_VIEW_FIXTURE" ] || e2e_scenery_fixture "$DEMO_VIEW_FIXTURE"
    e2e_start -s "${DEMO_VIEW_FIXTURE:-demo.scn}" -v "$vehicle"
    e2e_wait_window
    e2e_wait_log "Scenario loading time: "
    e2e_pointer 320 240
    if [ "$vehicle" = ghostview ]; then
        e2e_keys ctrl+2
    fi
}

# demo_view_shot NAME: after DEMO_VIEW_FRAMES frames (and as many again as ran before, for keys a
# case pressed) the screenshot, the quit and the match with reference/NAME.png.
demo_view_shot() {
    e2e_settle_frames "$DEMO_VIEW_FRAMES"
    e2e_screenshot 320 240
    e2e_quit
    if [ "${#DEMO_VIEW_ERRORS[@]}" -eq 0 ]; then
        e2e_file_absent errors.txt
    else
        e2e_errors_only "${DEMO_VIEW_ERRORS[@]}"
    fi
    e2e_log_lacks "** GL ERROR **"
    "$DEMO_VIEW_MATCH" "$1"
}

# demo_view_case NAME VEHICLE [LINE]...: demo_view_start, then demo_view_shot.
demo_view_case() {
    local name=$1 vehicle=$2
    shift 2
    demo_view_start "$vehicle" "$@"
    demo_view_shot "$name"
}
