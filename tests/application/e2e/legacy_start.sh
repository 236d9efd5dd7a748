#!/usr/bin/env bash
# End-to-end: the legacy renderer starts on a 2.1 context with vertex buffers or display lists, in its full and basic
# configurations, and refuses an extra viewport.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

echo "e2e: gfxrenderer legacy"
e2e_workdir "gfxrenderer legacy"
e2e_no_launcher_background
e2e_start
e2e_wait_window
e2e_wait_log "Gfx Renderer: setup complete"
e2e_log_order 'Gfx Renderer: .+ Vendor: .+ OpenGL Version: .+' 'Supported extensions: ' 'render path: VBO' \
    'framebuffer objects enabled' 'texture sizes capped at 4096p \(4096p for cab textures\)' \
    'shadows map size capped at 2048p' 'dynamic light amount capped at 7 \(8 lights total supported by the gfx card\)' \
    'main window size: 640x480' 'Picking framebuffer setup complete' 'Shadows framebuffer setup complete' \
    'Cab shadows framebuffer setup complete' 'Reflections framebuffer setup complete' 'Gfx Renderer: setup complete'
e2e_screenshot 10 10
mapfile -t probe < <(e2e_probe 320 477)
e2e_expect_colour "below the menu bar" "${probe[1]}" "$E2E_LEGACY_CLEAR_RGB"
e2e_quit
e2e_file_absent errors.txt

echo "e2e: usevbo no"
e2e_workdir "gfxrenderer legacy" "usevbo no"
e2e_no_launcher_background
e2e_start
e2e_wait_window
e2e_wait_log "Gfx Renderer: setup complete"
e2e_log_has "render path: Display lists"
e2e_quit
e2e_file_absent errors.txt

echo "e2e: gfxrenderer simple"
e2e_workdir "gfxrenderer simple"
e2e_no_launcher_background
e2e_start
e2e_wait_window
e2e_wait_log "Gfx Renderer: setup complete"
e2e_log_has "basic renderer selected, shadow and reflection mapping will be disabled"
e2e_log_lacks "Shadows framebuffer"
e2e_log_lacks "Cab shadows framebuffer"
e2e_log_lacks "Reflections framebuffer"
e2e_quit

echo "e2e: extra viewport"
e2e_workdir "gfxrenderer legacy" "extraviewport side 320 240 1.0 -1 -1 -2 1 -1 -2 -1 1 -2 0 0 0"
e2e_no_launcher_background
e2e_start
e2e_wait_exit 30
e2e_expect_status 1
grep -qF "Gfx Renderer: extra viewports are not supported by the legacy renderer" "$WORK/errors.txt" 2>/dev/null ||
    e2e_fail "errors.txt lacks the extra-viewport refusal"
e2e_end
