#!/usr/bin/env bash
# End-to-end: "-v" takes the next argument, lower-cased, as the player's vehicle.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
e2e_start -v ABC
e2e_wait_window
e2e_wait_log "// startup"
e2e_log_order '// settings' 'humanctrlvehicle abc' '// startup'
e2e_quit
e2e_file_exists marker.txt
e2e_end
