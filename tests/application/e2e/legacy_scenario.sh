#!/usr/bin/env bash
# End-to-end: the demo scenario loads and runs a few seconds of frames on the legacy renderer, without a geometry
# or sanitizer complaint and with no error but the map's refusal.
source "$(dirname "$0")/common.sh"
# the sanitized demo load on llvmpipe takes its time
E2E_TIME_LIMIT=180
e2e_begin "$@"

e2e_workdir "gfxrenderer legacy"
e2e_start -s demo.scn -v ghostview
e2e_wait_window
e2e_wait_log "Scenario loading time: "
sleep 3
e2e_log_lacks "Bad geometry"
e2e_quit
# the map panel works on the modern renderer only, and says so
e2e_errors_only "map not supported on old renderer"
e2e_end
