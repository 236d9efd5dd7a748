#!/usr/bin/env bash
# End-to-end: an extra viewport opens a second window of its size and switches vertex arrays to emulation.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "extraviewport side 320 240 1.0 -1 -1 -2 1 -1 -2 -1 1 -2 0 0 0"
e2e_start
e2e_wait_window
e2e_wait_log "init viewport: 320 x 240"
e2e_log_order 'using multiple windows, disabling vao!' 'init viewport: 640 x 480' 'init viewport: 320 x 240'
sizes=$(for window in $(xdotool search --onlyvisible --classname '^zq41window$' 2>/dev/null); do
    xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'
done | sort | tr '\n' ' ')
[ "$sizes" = "320x240 640x480 " ] || e2e_fail "window sizes: $sizes"
e2e_quit
e2e_end
