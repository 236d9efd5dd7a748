#!/usr/bin/env bash
# End-to-end: "-s" as the last argument is ignored; with no scenario the launcher comes up.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
e2e_start -s
e2e_wait_window
e2e_wait_log "translation: "
if sed -n '/^\/\/ settings$/,/^\/\/ startup$/p' "$WORK/log.txt" | grep -qE '^sceneryfile( |$)'; then
    e2e_fail "the settings export has a sceneryfile line"
fi
# the launcher titles the window with the bare application name
e2e_wait_title ZQ41
e2e_log_lacks "Loading scenario"
e2e_quit
e2e_file_exists marker.txt
e2e_end
