#!/usr/bin/env bash
# End-to-end: a shader file missing from "shaders/", or one that does not compile, fails start-up with its name.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

# e2e_shader_copy: the working directory gets a "shaders/" copy that the case may break.
e2e_shader_copy() {
    cp -R "$SOURCE_DIR/shaders" "$WORK/shaders"
}

e2e_workdir
e2e_shader_copy
rm "$WORK/shaders/pick.frag"
e2e_start
e2e_wait_exit 20
e2e_expect_status 1
# a shaders/ folder in the working directory is the only one looked in
grep -qxF "invalid shader: cannot read shader: shaders/pick.frag (looked in $WORK/shaders)" "$WORK/errors.txt" ||
    e2e_fail "errors.txt lacks the shader line"

# the bloom chain is made with the main viewport, after the other start-up shaders
e2e_workdir
e2e_shader_copy
echo "this is not a shader" >"$WORK/shaders/bloom/mix.frag"
e2e_start
e2e_wait_exit 20
e2e_expect_status 1
grep -qE "^invalid shader: failed to compile bloom/mix\.frag: ." "$WORK/errors.txt" ||
    e2e_fail "errors.txt lacks the bloom shader line"
if grep -qF "Critical error" "$WORK/errors.txt" "$WORK/log.txt"; then
    e2e_fail "the shader error escaped start-up"
fi
e2e_end
