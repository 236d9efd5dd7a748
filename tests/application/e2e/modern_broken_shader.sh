#!/usr/bin/env bash
# End-to-end: a shader file missing from "shaders/" fails start-up with its name.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
rm "$WORK/shaders"
cp -R "$SOURCE_DIR/shaders" "$WORK/shaders"
rm "$WORK/shaders/pick.frag"
e2e_start
e2e_wait_exit 20
e2e_expect_status 1
grep -qxF "invalid shader: cannot read shader: shaders/pick.frag" "$WORK/errors.txt" ||
    e2e_fail "errors.txt lacks the shader line"
e2e_end
