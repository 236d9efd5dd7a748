#!/usr/bin/env bash
# End-to-end: a client on an unknown back-end fails start-up with exit code 1 instead of waiting for a seed.
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

e2e_workdir "network.client udp 127.0.0.1:7"
e2e_start -s placeholder.scn
e2e_wait_exit 20
e2e_expect_status 1
grep -qF -- "net: unknown backend: udp" "$WORK/errors.txt" 2>/dev/null || e2e_fail "errors.txt lacks the unknown back-end"
e2e_end
