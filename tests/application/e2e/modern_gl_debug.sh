#!/usr/bin/env bash
# End-to-end: with the GL debug output on, start-up is as usual and no notification is reported.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "gfx.gldebug yes"
e2e_start
e2e_wait_window
e2e_wait_log "Gfx Renderer: setup complete"
e2e_log_order 'Dravoln OpenGL Renderer' 'preparing renderer\.\.' 'init viewport: 640 x 480' 'picking objects created' \
    'Gfx Renderer: setup complete'
e2e_log_lacks "(notification)"
e2e_quit
e2e_file_absent errors.txt
e2e_end
