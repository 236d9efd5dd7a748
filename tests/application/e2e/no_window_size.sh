#!/usr/bin/env bash
# End-to-end: a window size of 0, a negative one or one that is not a number fails start-up, which ends
# with 1, names the size and leaves out the shut-down steps.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

# the settings line, then the size the message gives (the profile's other value is 640 x 480)
for row in "width 0|width 0, height 480" "width -5|width -5, height 480" "height -1|width 640, height -1" \
    "height abc|width 640, height 0"; do
    setting=${row%%|*}
    size=${row#*|}
    echo "e2e: $setting"
    e2e_workdir "$setting"
    e2e_start
    e2e_wait_exit 20
    e2e_expect_status 1
    e2e_log_has "Bad init: failed to create glfw window ($size)"
    e2e_file_absent marker.txt
done
e2e_end
