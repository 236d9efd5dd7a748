#!/usr/bin/env bash
# End-to-end: an unknown argument prints only the usage line and ends with 2 before anything starts.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

for arguments in "-x" "-S demo.scn"; do
    echo "e2e: arguments $arguments"
    e2e_workdir
    # shellcheck disable=SC2086 # one word per argument
    e2e_start $arguments
    e2e_wait_exit 20
    e2e_expect_status 2
    printf 'usage: %s [-s sceneryfilepath] [-v vehiclename]\n' "$ZQ41" | cmp -s - "$WORK/stdout.txt" ||
        e2e_fail "standard output is not the usage line: $(cat "$WORK/stdout.txt")"
    # the banner comes before the window, so neither was made
    e2e_log_lacks "Starting Dravoln"
    e2e_log_lacks "available monitors:"
    e2e_file_absent marker.txt
done
e2e_end
