#!/usr/bin/env bash
# End-to-end: the modern renderer reports the driver, caps its sizes, sets up its targets and presents cleared frames with the GUI.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
e2e_no_launcher_background
e2e_start
e2e_wait_window
e2e_wait_log "Gfx Renderer: setup complete"

e2e_log_order 'Dravoln OpenGL Renderer' 'Renderer: .+' 'Vendor: .*' 'GL version: .*' '--------' 'Supported extensions:' \
    'GL_[A-Za-z0-9_]+' '--------' 'ARB_texture_filter_anisotropic supported!' 'ARB_multi_bind supported!' \
    'ARB_direct_state_access supported!' 'ARB_clip_control supported!' 'warning: wide lines not supported' '--------' \
    'texture sizes capped at 4096p \(4096p for cab textures\)' 'shadows map size capped at 2048p' \
    'main window size: 640x480' 'preparing renderer\.\.' 'Loading common gfx data\.\.\.' \
    '\.\.\.gfx data pre-loading done' 'init viewport: 640 x 480' 'motion blur enabled' 'shadows enabled' \
    'envmap enabled' 'picking objects created' 'Gfx Renderer: setup complete'
e2e_log_lacks "using multisampling x"

# the launcher without its background: the menu bar on top, the cleared frame below
e2e_screenshot 10 10
mapfile -t probe < <(e2e_probe 320 2 320 477)
[ "${probe[0]}" = "640 480 RGB" ] || e2e_fail "screenshot is ${probe[0]}, expected 640 480 RGB"
e2e_expect_colour "top row" "${probe[1]}" "$E2E_MENU_BAR_RGB"
e2e_expect_colour "bottom row" "${probe[2]}" "0 0 0"

e2e_quit
e2e_file_absent errors.txt
e2e_end
