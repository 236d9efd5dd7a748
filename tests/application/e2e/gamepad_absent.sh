#!/usr/bin/env bash
# End-to-end: with "input.gamepad yes" and no joystick the driving mode logs the absence and runs on.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "input.gamepad yes"
e2e_start -s demo.scn -v ghostview
e2e_wait_window
e2e_wait_log "Scenario loading time: "
e2e_wait_log "No gamepad detected"
e2e_quit
e2e_log_lacks "Connected gamepad: "
e2e_file_absent errors.txt
e2e_end
