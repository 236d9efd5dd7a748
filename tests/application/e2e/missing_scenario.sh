#!/usr/bin/env bash
# End-to-end: a scenario file that does not exist fails the load, ends with 1 and still shuts down.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
e2e_start -s missing.scn
e2e_wait_exit 20
e2e_expect_status 1
e2e_log_has "Bad init: scenario loading failed"
head -n 1 "$WORK/errors.txt" 2>/dev/null | grep -q '^ZQ41\.EXE ' || e2e_fail "errors.txt does not open with the ZQ41.EXE line"
tail -n +2 "$WORK/errors.txt" | grep -qF "Bad init: scenario loading failed" ||
    e2e_fail "errors.txt lacks the load failure after its first line"
e2e_file_exists marker.txt
e2e_end
