#!/usr/bin/env bash
# End-to-end: an unknown argument prints only the usage line and ends with 2 before anything starts,
# leaving the logs of the run before as they were.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
# the logs of an earlier run: the ones a user looks at after mistyping the next command line
e2e_start -v earlier
e2e_wait_window
e2e_wait_log "translation: "
e2e_quit
cp "$WORK/log.txt" "$WORK/log.earlier"
printf 'an earlier error\n' >"$WORK/errors.txt"
rm "$WORK/marker.txt"

for arguments in "-x" "-S demo.scn"; do
    echo "e2e: arguments $arguments"
    # shellcheck disable=SC2086 # one word per argument
    e2e_start $arguments
    e2e_wait_exit 20
    e2e_expect_status 2
    printf 'usage: %s [-s sceneryfilepath] [-v vehiclename]\n' "$ZQ41" | cmp -s - "$WORK/stdout.txt" ||
        e2e_fail "standard output is not the usage line: $(cat "$WORK/stdout.txt")"
    cmp -s "$WORK/log.earlier" "$WORK/log.txt" || e2e_fail "log.txt of the earlier run changed"
    printf 'an earlier error\n' | cmp -s - "$WORK/errors.txt" || e2e_fail "errors.txt of the earlier run changed"
    e2e_file_absent marker.txt
done
e2e_end
