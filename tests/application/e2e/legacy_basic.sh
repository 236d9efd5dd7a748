#!/usr/bin/env bash
# End-to-end: the legacy renderer's basic configuration (one texture unit, no shadows or reflections) matches its
# reference picture.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# the map panel works on the modern renderer only, and says so
DEMO_VIEW_ERRORS=("map not supported on old renderer")

demo_view_case legacy_basic ghostview "gfxrenderer simple" "gfx.reflections.framerate 0"
e2e_log_has "basic renderer selected, shadow and reflection mapping will be disabled"
e2e_end
