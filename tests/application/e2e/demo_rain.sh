#!/usr/bin/env bash
# End-to-end: the demo in rain from camera preset 2 keeps its lit scene under the rain (it once drew the
# view black). The rain turns by a random angle every frame, so the screenshot is compared with its
# reference by the mean colour of a grid of points, not pixel by pixel.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/demo_view.sh"
e2e_begin "$@"

# rain_match NAME: on a 16 x 12 grid the mean of each channel within 12/255 of the reference's
rain_match() {
    local reference="$SOURCE_DIR/tests/application/e2e/reference/$1.png" points=() x y
    if [ -n "${E2E_STORE_REFERENCES:-}" ]; then
        e2e_match_reference "$1"
        return
    fi
    [ -f "$reference" ] || e2e_fail "no reference picture $reference"
    for y in $(seq 20 40 460); do
        for x in $(seq 20 40 620); do
            points+=("$x" "$y")
        done
    done
    local shot_means reference_means
    shot_means=$(e2e_probe "${points[@]}" | tail -n +2 | awk '{ r += $1; g += $2; b += $3 } END { print int(r / NR), int(g / NR), int(b / NR) }')
    reference_means=$("$PNG_PROBE" "$reference" "${points[@]}" | tail -n +2 | awk '{ r += $1; g += $2; b += $3 } END { print int(r / NR), int(g / NR), int(b / NR) }')
    local s r i
    read -ra s <<<"$shot_means"
    read -ra r <<<"$reference_means"
    for i in 0 1 2; do
        local difference=$((s[i] - r[i]))
        [ "${difference#-}" -le 12 ] || e2e_fail "mean colour $shot_means, the reference's $reference_means"
    done
    echo "e2e: mean colour $shot_means, the reference's $reference_means"
}

DEMO_VIEW_FIXTURE=demo_rain.scn
DEMO_VIEW_MATCH=rain_match
demo_view_case demo_rain ghostview
e2e_log_has "Loading texture data from \"textures/fx/rain_medium\""
e2e_log_lacks "failed to locate texture file"
e2e_end
