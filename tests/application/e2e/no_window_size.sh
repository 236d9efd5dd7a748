#!/usr/bin/env bash
# End-to-end: a window width of 0 fails start-up, which ends with 1 and without the shut-down steps.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "width 0"
e2e_start
e2e_wait_exit 20
e2e_expect_status 1
e2e_log_has "Bad init: failed to create glfw window"
e2e_file_absent marker.txt
e2e_end
