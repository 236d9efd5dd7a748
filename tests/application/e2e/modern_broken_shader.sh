#!/usr/bin/env bash
# End-to-end: a shader file missing from "shaders/" fails start-up with its name.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir
cp -R "$SOURCE_DIR/shaders" "$WORK/shaders"
rm "$WORK/shaders/pick.frag"
e2e_start
e2e_wait_exit 20
e2e_expect_status 1
# a shaders/ folder in the working directory is the only one looked in
grep -qxF "invalid shader: cannot read shader: shaders/pick.frag (looked in $WORK/shaders)" "$WORK/errors.txt" ||
    e2e_fail "errors.txt lacks the shader line"
e2e_end
