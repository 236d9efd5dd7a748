#!/usr/bin/env bash
# End-to-end: twelve cases started at once each get an X server of their own through e2e_begin.
# Run without a fourth argument, the script starts the twelve copies of itself and checks their numbers;
# each copy (arguments ... INDEX SCRATCH) moves its server's pointer to its own place, waits for the others
# and reads the place back: a server shared by two copies shows the other one's place.
source "$(dirname "$0")/common.sh"

E2E_DISPLAY_COPIES=12

if [ -z "${4:-}" ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/zq41-e2e-displays.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    pids=()
    for index in $(seq 1 "$E2E_DISPLAY_COPIES"); do
        bash "$0" "$1" "$2" "${3:-}" "$index" "$scratch" >"$scratch/$index.out" 2>&1 &
        pids+=("$!")
    done
    failed=0
    for index in $(seq 1 "$E2E_DISPLAY_COPIES"); do
        if ! wait "${pids[$((index - 1))]}"; then
            echo "e2e: copy $index failed:"
            cat "$scratch/$index.out"
            failed=1
        fi
    done
    [ "$failed" -eq 0 ] || exit 1
    displays=$(cat "$scratch"/*.display | sort)
    distinct=$(sort -u <<<"$displays" | wc -l)
    if [ "$distinct" -ne "$E2E_DISPLAY_COPIES" ]; then
        echo "e2e: FAILED: $distinct distinct displays among the copies:" $displays
        exit 1
    fi
    if [ -n "${DISPLAY:-}" ] && grep -qxF -- "$DISPLAY" <<<"$displays"; then
        echo "e2e: FAILED: a copy ran on the caller's display $DISPLAY"
        exit 1
    fi
    echo "e2e: displays" $displays
    e2e_end
    exit 0
fi

e2e_begin "$@"
index=$4
scratch=$5
echo "$DISPLAY" >"$scratch/$index.display"
x=$((index * 40))
y=$((index * 30))
xdotool mousemove "$x" "$y" || e2e_fail "no client on $DISPLAY"
touch "$scratch/$index.moved"
# every copy has moved its pointer before any reads its own back
moved=0
until [ "$moved" -eq "$E2E_DISPLAY_COPIES" ]; do
    moved=$(find "$scratch" -name '*.moved' | wc -l)
    [ "$SECONDS" -lt 20 ] || e2e_fail "only $moved of $E2E_DISPLAY_COPIES copies got their server"
    sleep 0.05
done
location=$(xdotool getmouselocation --shell) || e2e_fail "no client on $DISPLAY"
grep -qx "X=$x" <<<"$location" && grep -qx "Y=$y" <<<"$location" ||
    e2e_fail "the pointer of $DISPLAY is not where this copy put it ($x, $y): $(tr '\n' ' ' <<<"$location")"
e2e_end
