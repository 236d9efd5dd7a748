#!/usr/bin/env bash
# End-to-end: more samples than the driver has are capped, and start-up goes on.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "multisampling 3"
e2e_start
e2e_wait_window
e2e_wait_log "Gfx Renderer: setup complete"
e2e_log_has "using multisampling x4"
e2e_quit
e2e_end
