#!/usr/bin/env bash
# End-to-end: the program starts from a plain copy of content/ (no shaders/ in it, or a text file
# there as a checkout without symbolic links has it) with the shaders the build put beside it, and
# a binary with no shaders beside it names every folder it looked in.
source "$(dirname "$0")/common.sh"
E2E_TIME_LIMIT=60
e2e_begin "$@"

# starts, shows its window and quits cleanly
starts_and_quits() {
    e2e_start
    e2e_wait_window
    e2e_wait_log "translation: "
    e2e_quit
    e2e_file_exists marker.txt
    e2e_file_absent errors.txt
}

e2e_content_copy
[ ! -e "$WORK/shaders" ] || e2e_fail "content/ holds shaders"
starts_and_quits

e2e_content_copy
printf '../shaders' >"$WORK/shaders"
starts_and_quits

# the same binary in a folder of its own, without the shaders beside it
e2e_content_copy
mkdir "$WORK/bin"
ln "$ZQ41" "$WORK/bin/zq41" 2>/dev/null || cp "$ZQ41" "$WORK/bin/zq41"
ZQ41="$WORK/bin/zq41"
e2e_start
e2e_wait_exit 20
e2e_expect_status 1
grep -qxF "invalid shader: cannot read shader: shaders/vertex.vert (looked in $WORK/shaders, $WORK/bin/shaders)" \
    "$WORK/errors.txt" || e2e_fail "errors.txt lacks the shader line naming both folders"
e2e_end
