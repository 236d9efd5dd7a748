#!/usr/bin/env bash
# End-to-end: the feedback console's absent devices are logged and the driving mode runs on.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

# errors.txt is made on the first error: absent, or its header line alone
errors_header_only() {
    [ ! -f "$WORK/errors.txt" ] || [ "$(wc -l <"$WORK/errors.txt")" -le 1 ] ||
        e2e_fail "errors.txt holds more than its header"
}

copydata_once() {
    [ "$(grep -cxF 'copydata: window messages are not available on this platform' "$WORK/log.txt")" -eq 1 ] ||
        e2e_fail "the window-message line is not there once"
}

e2e_workdir "feedbackmode 4"
e2e_start -s demo.scn -v ghostview
e2e_wait_window
e2e_wait_log "PoKeys not found!"
e2e_quit
errors_header_only
copydata_once

e2e_workdir "feedbackmode 3" "feedbackport 888"
e2e_start -s demo.scn -v ghostview
e2e_wait_window
e2e_wait_log "lpt: no parallel port at 888: "
e2e_log_has "lpt: trying to connect lpt, port 888"
e2e_log_lacks "Feedback Mode 3: parallel port OK"
e2e_quit
errors_header_only
copydata_once
e2e_end
