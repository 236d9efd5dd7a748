#!/usr/bin/env bash
# End-to-end: the demo from the locomotive's cab matches its reference picture (desk, levers, the view ahead).
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# The needles follow a live locomotive and the running clock. A microsecond per frame keeps the
# needles where they start: no physics step falls within the frames before the screenshot.
demo_view_case demo_cab demo_loco "deltaoverride 1000000"
e2e_log_has 'Trying to enter player train, "'
e2e_log_lacks "failed to locate player train"
e2e_end
