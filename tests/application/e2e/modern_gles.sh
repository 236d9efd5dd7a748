#!/usr/bin/env bash
# End-to-end: under GLES the modern renderer reports the ES extensions, makes its picking targets and starts.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "gfx.usegles yes"
e2e_start
e2e_wait_window
e2e_wait_log "Gfx Renderer: setup complete"
e2e_log_order 'EXT_clip_control supported!' 'picking objects created' 'Gfx Renderer: setup complete'
if grep -qE '^ARB_' "$WORK/log.txt"; then
    e2e_fail "log.txt has an ARB_ line under GLES"
fi
e2e_quit
e2e_end
