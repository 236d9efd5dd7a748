#!/usr/bin/env bash
# End-to-end: a scenario named in capitals loads, is driven, and quits through the command exchange.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
e2e_start -s DEMO.SCN -v ghostview
e2e_wait_window
e2e_wait_log "Scenario loading time: "
e2e_log_line_has 'using simulation seed: 1234'
e2e_log_line_has 'using simulation starting timestamp: [0-9]+'
e2e_log_order 'Loading scenario "demo\.scn"\.\.\.' 'Scenario loading time: [0-9]+ seconds'
# the loader's entry starts with a line end
grep -B 1 -xF 'Loading scenario "demo.scn"...' "$WORK/log.txt" | head -n 1 | grep -qx '' ||
    e2e_fail "no empty line before the loading line"
# In the driving mode Y only posts "quitsimulation"; the exit proves that it went through the exchange.
e2e_quit
e2e_file_exists marker.txt
e2e_file_absent errors.txt
e2e_end
