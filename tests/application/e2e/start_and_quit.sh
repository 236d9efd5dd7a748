#!/usr/bin/env bash
# End-to-end: a plain start logs its banner, settings and start-up, shows a 640 × 480 window and quits on F10, Y.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
e2e_start
e2e_wait_window
e2e_wait_log "translation: "

e2e_log_order 'Starting Dravoln rail vehicle simulator \(release: .*\)' '// settings' 'width 640' '// startup' \
    'available monitors:' 'translation: 1 strings loaded'
e2e_log_order '// settings' 'height 480' '// startup'
# Xvfb has one screen: one "name:x,y" line follows the heading
monitors=$(awk '/^available monitors:$/ { on = 1; next } on && /^[^ ]+:-?[0-9]+,-?[0-9]+$/ { n++; next } on { exit } END { print n + 0 }' "$WORK/log.txt")
[ "$monitors" -eq 1 ] || e2e_fail "$monitors monitor lines, expected 1"

geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/^ *Geometry: //p')
[ "$geometry" = "640x480" ] || e2e_fail "window geometry $geometry, expected 640x480"
[ "$(xdotool getwindowname "$WID")" != "" ] || e2e_fail "window has no title"

e2e_quit
e2e_file_exists marker.txt
e2e_file_absent errors.txt
e2e_end
