#!/usr/bin/env bash
# End-to-end: the demo from camera preset 2 on the legacy renderer (vertex buffers) matches its reference picture:
# track, train, sky and shadows.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# the map panel works on the modern renderer only, and says so
DEMO_VIEW_ERRORS=("map not supported on old renderer")

# the cube map is drawn once, at the first ready frame
demo_view_case legacy_outside ghostview "gfxrenderer legacy" "gfx.reflections.framerate 0"
e2e_log_has "render path: VBO"
e2e_log_has "Gfx Renderer: setup complete"
e2e_end
