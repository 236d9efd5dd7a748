#!/usr/bin/env bash
# End-to-end: under the legacy renderer the map refuses once, at the start, however often Tab asks for it.
source "$(dirname "$0")/common.sh"
E2E_TIME_LIMIT=90
e2e_begin "$@"

e2e_workdir "gfxrenderer simple"
cp "$SOURCE_DIR"/tests/ui/fixtures/scenery/* "$WORK/scenery/"
e2e_start -s map.scn -v ghostview
e2e_wait_window
e2e_wait_frame 8
e2e_pointer 320 240
e2e_keys Tab Tab Tab
e2e_wait_frame 16
e2e_quit
message="map not supported on old renderer"
for file in log.txt errors.txt; do
    count=$(grep -cF -- "$message" "$WORK/$file" || true)
    [ "$count" -eq 1 ] || e2e_fail "$file holds \"$message\" $count times"
done
e2e_end
