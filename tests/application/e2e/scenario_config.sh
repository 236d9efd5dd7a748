#!/usr/bin/env bash
# End-to-end: a scenario's config block cannot set "execonexit".
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
e2e_scenery_fixture deny.scn
e2e_start -s deny.scn
e2e_wait_window
e2e_wait_log "Scenario loading time: "
e2e_log_has 'Bad scenario: setting "execonexit" is not allowed in a scenario'
e2e_quit
e2e_file_exists marker.txt
e2e_file_absent bad.txt
e2e_end
