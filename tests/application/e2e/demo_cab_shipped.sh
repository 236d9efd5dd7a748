#!/usr/bin/env bash
# End-to-end: the demo cab with the shipped settings' render lines (motion blur on) at a stand looks as
# it does with motion blur off: nothing moves, so nothing blurs.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# the needles stay where they start, as in demo_cab.sh
demo_shipped_case demo_cab_shipped demo_cab_shipped demo_loco "deltaoverride 1000000" "gfx.gldebug yes"
[ -n "${E2E_STORE_REFERENCES:-}" ] || e2e_log_has "motion blur enabled"
e2e_end
