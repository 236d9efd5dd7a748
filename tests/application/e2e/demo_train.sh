#!/usr/bin/env bash
# End-to-end: the demo with its train runs 25 s in ghostview and quits without an error line.
source "$(dirname "$0")/common.sh"
# the load of the train's models and sounds, then 25 s of frames and the shut-down
E2E_TIME_LIMIT=75
e2e_begin "$@"

e2e_workdir
e2e_start -s demo.scn -v ghostview
e2e_wait_window
e2e_wait_log "Scenario loading time: "
sleep 25
kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "25 s of driving"
e2e_quit
e2e_file_exists marker.txt
# errors.txt, when the run made one, holds only its header
if [ -f "$WORK/errors.txt" ] && [ "$(wc -l <"$WORK/errors.txt")" -gt 1 ]; then
    e2e_fail "errors.txt holds: $(tail -n +2 "$WORK/errors.txt" | head -n 5)"
fi
e2e_end
