#!/usr/bin/env bash
# End-to-end: the demo from camera preset 2 without the post-effect pipeline matches its reference picture.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

demo_view_case demo_skippipeline ghostview "gfx.skippipeline yes"
e2e_end
