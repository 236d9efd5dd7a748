#!/usr/bin/env bash
# End-to-end: the demo from the locomotive's cab matches its reference picture (desk, levers, the view ahead).
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# The needles follow a live locomotive and the running clock, and the screenshot comes after 3 s of
# real frames: a needle's edge may land a pixel apart from run to run.
E2E_REFERENCE_OUTLIERS=24

demo_view_case demo_cab demo_loco
e2e_log_has 'Trying to enter player train, "'
e2e_log_lacks "failed to locate player train"
e2e_end
