#!/usr/bin/env bash
# End-to-end: the legacy renderer's display lists draw the same picture as its vertex buffers.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# the map panel works on the modern renderer only, and says so
DEMO_VIEW_ERRORS=("map not supported on old renderer")

# the outside case alone stores the picture both compare with
if [ -n "${E2E_STORE_REFERENCES:-}" ]; then
    DEMO_VIEW_MATCH=true
fi
demo_view_case legacy_outside ghostview "gfxrenderer legacy" "gfx.reflections.framerate 0" "usevbo no"
e2e_log_has "render path: Display lists"
e2e_end
