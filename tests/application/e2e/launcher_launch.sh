#!/usr/bin/env bash
# End-to-end: in the launcher, pick the demo scenario and its trainset, drag the demo locomotive's skin in
# front of it, seat the driver in the new vehicle and launch: the loader starts the demo with the vehicle
# only the launcher's text makes. A second run without a driver shows "missing_driver" and loads nothing.
source "$(dirname "$0")/common.sh"
E2E_TIME_LIMIT=90
e2e_begin "$@"

fixtures="$SOURCE_DIR/tests/launcher/fixtures/e2e"
# shellcheck source=../../launcher/fixtures/e2e/launcher_points.sh
source "$fixtures/launcher_points.sh"

launcher_workdir() {
    e2e_workdir "width $LP_WINDOW_W" "height $LP_WINDOW_H" "ui.scale 1" "ui.fontsize $LP_FONT"
    cp "$fixtures/imgui.ini" "$WORK/imgui.ini"
}

launcher_start() {
    e2e_start
    e2e_wait_window
    e2e_wait_title ZQ41
    e2e_wait_log "translation: "
    sleep 1
}

# shot: a screenshot with the pointer where it is, as e2e_screenshot takes one, but each call waits for
# its own "saved" line, so that a run can take several; sets SHOT.
shot() {
    local before line
    before=$(grep -cE '^(saved|failed to save) ' "$WORK/log.txt" 2>/dev/null || true)
    sleep 0.3
    xdotool key Print
    until line=$(grep -E '^(saved|failed to save) ' "$WORK/log.txt" 2>/dev/null | sed -n "$((before + 1))p") &&
        [ -n "$line" ]; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "the screenshot was written"
        sleep 0.05
    done
    [[ $line =~ ^saved\ (screenshots/.*\.png)$ ]] || e2e_fail "unexpected screenshot line: $line"
    SHOT=${BASH_REMATCH[1]}
    e2e_file_exists "$SHOT"
}

# click X Y [BUTTON]: moves there, lets a frame see it, clicks, lets a frame act on it.
click() {
    e2e_pointer "$1" "$2"
    sleep 0.3
    xdotool click "${3:-1}"
    sleep 0.4
}

# drag X0 Y0 X1 Y1: press, move past the drag threshold in steps, release over the target.
drag() {
    e2e_pointer "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    e2e_pointer $(($1 - 10)) "$2"
    sleep 0.3
    e2e_pointer $((($1 + $3) / 2)) $((($2 + $4) / 2))
    sleep 0.3
    e2e_pointer "$3" "$4"
    sleep 0.5
    xdotool mouseup 1
    sleep 0.4
}

# green_dominant "R G B A": the style's button accent shows.
green_dominant() {
    local r g b a
    read -r r g b a <<<"$1"
    [ "$g" -gt $((r + 10)) ] && [ "$g" -gt $((b + 10)) ]
}

# same_colour "R G B A" "R G B A": every channel within 8.
same_colour() {
    local a b
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    local channel difference
    for channel in 0 1 2; do
        difference=$((a[channel] - b[channel]))
        [ "${difference#-}" -le 8 ] || return 1
    done
}

# menu_pixels: the last screenshot's pixels at the four main-menu buttons' middle height, left of their
# labels, one per line.
menu_pixels() {
    e2e_probe "$LP_MENU_PROBE_X" "$LP_MENU_SCENARIOS_Y" "$LP_MENU_PROBE_X" "$LP_MENU_VEHICLES_Y" \
        "$LP_MENU_PROBE_X" "$LP_MENU_KEYMAPPER_Y" "$LP_MENU_PROBE_X" "$LP_MENU_QUIT_Y" | tail -n 4
}

# find_button X Y0 Y1: the first y from Y0 down to Y1 where the last screenshot shows the button accent.
find_button() {
    local args=() y
    for ((y = $2; y <= $3; y += 2)); do
        args+=("$1" "$y")
    done
    local index=0 line
    while read -r line; do
        if green_dominant "$line"; then
            echo $(($2 + 2 * index))
            return
        fi
        index=$((index + 1))
    done < <(e2e_probe "${args[@]}" | tail -n +2)
    e2e_fail "no button at x $1 between y $2 and $3"
}

# select_demo_trainset: the scenario list, the demo group (which selects demo.scn), its trainset row.
select_demo_trainset() {
    click "$LP_MENU_X" "$LP_MENU_SCENARIOS_Y"
    click "$LP_GROUP_X" "$LP_GROUP_Y"
    click "$LP_TRAINSET_EMPTY_X" "$LP_TRAINSET_Y"
}

# set_occupancy X DY: right-click the thumbnail at X, open "Occupancy", choose the line DY below the
# click, then close the popup with a click on an empty spot.
set_occupancy() {
    click "$1" "$LP_TRAINSET_Y" 3
    click $(($1 + LP_OCCUPANCY_DX)) $((LP_TRAINSET_Y + LP_OCCUPANCY_DY))
    click $(($1 + LP_OCCUPANCY_DX)) $((LP_TRAINSET_Y + $2))
    click "$LP_EMPTY_X" "$LP_EMPTY_Y"
}

# ---- first run: pick, edit and launch
launcher_workdir
launcher_start

# (a) the main menu's four buttons in the accent; nothing loads
e2e_pointer "$LP_EMPTY_X" "$LP_EMPTY_Y"
shot
mapfile -t menu_colours < <(menu_pixels)
for pixel in "${menu_colours[@]}"; do
    green_dominant "$pixel" || e2e_fail "main-menu button pixel $pixel is not the button accent"
done
e2e_log_lacks "Loading scenario"

# (b) the demo group selects demo.scn; its picture stands upright in column 3
click "$LP_MENU_X" "$LP_MENU_SCENARIOS_Y"
click "$LP_GROUP_X" "$LP_GROUP_Y"
e2e_pointer "$LP_EMPTY_X" "$LP_EMPTY_Y"
shot
read -r top bottom < <(e2e_probe "$LP_PICTURE_X" "$LP_PICTURE_TOP_Y" "$LP_PICTURE_X" "$LP_PICTURE_BOTTOM_Y" |
    tail -n 2 | awk '{ printf "%s,%s,%s ", $1, $2, $3 } END { print "" }')
IFS=, read -r tr tg tb <<<"$top"
IFS=, read -r br bg bb <<<"$bottom"
[ "$tr" -gt 150 ] && [ "$tg" -lt 90 ] && [ "$tb" -lt 90 ] || e2e_fail "picture top is $top, expected red"
[ "$bb" -gt 150 ] && [ "$br" -lt 90 ] || e2e_fail "picture bottom is $bottom, expected blue"

# (c) the demo's trainset row: "Launch" appears beside it
click "$LP_TRAINSET_EMPTY_X" "$LP_TRAINSET_Y"
e2e_pointer "$LP_EMPTY_X" "$LP_EMPTY_Y"
shot
launch_y=$(find_button "$LP_LAUNCH_X" "$LP_LAUNCH_TOP_Y" $((LP_LAUNCH_TOP_Y + 120)))

# (d) the demo locomotive's skin dragged onto the row's first drop slot
click "$LP_MENU_X" "$LP_MENU_VEHICLES_Y"
click "$LP_CATEGORY_X" "$LP_ELECTRIC_Y"
click "$LP_VEHICLE_X" "$LP_VEHICLE_Y"
drag "$LP_SKIN_THUMB_X" "$LP_SKIN_Y" "$LP_SLOT0_X" "$LP_TRAINSET_Y"

# (e) the new first vehicle drives
set_occupancy "$LP_THUMB0_X" "$LP_HEADDRIVER_DY"

# (f) launch
click "$LP_LAUNCH_X" $((launch_y + 4))
e2e_wait_log "Scenario loading time: "
e2e_log_order 'Loading scenario "demo\.scn"\.\.\.' 'Scenario loading time: .*'
e2e_wait_log "Trying to enter player train"
e2e_log_line_has '.*Trying to enter player train, "demo_loco_[0-9]+".*'
e2e_log_lacks "failed to locate player train"
e2e_log_lacks "trainset contains invalid vehicle"
if [ -f "$WORK/errors.txt" ] && [ "$(wc -l <"$WORK/errors.txt")" -gt 1 ]; then
    e2e_fail "errors.txt holds: $(tail -n +2 "$WORK/errors.txt" | head -n 5)"
fi
sleep 2
e2e_pointer "$LP_EMPTY_X" "$LP_EMPTY_Y"
shot
distinct=$(e2e_probe 100 100 640 200 1100 300 300 700 640 800 1000 900 | tail -n +2 | sort -u | wc -l)
[ "$distinct" -gt 1 ] || e2e_fail "the driving view is one flat colour"
index=0
while read -r pixel; do
    if same_colour "$pixel" "${menu_colours[$index]}"; then
        e2e_fail "the main menu's button colour still shows over the driving view ($pixel)"
    fi
    index=$((index + 1))
done < <(menu_pixels)
e2e_quit
e2e_file_exists marker.txt

# ---- second run: the demo locomotive left without a driver
launcher_workdir
launcher_start
select_demo_trainset
set_occupancy "$LP_THUMB0_X" "$LP_NOBODY_DY"
e2e_pointer "$LP_EMPTY_X" "$LP_EMPTY_Y"
shot
launch_y=$(find_button "$LP_LAUNCH_X" "$LP_LAUNCH_TOP_Y" $((LP_LAUNCH_TOP_Y + 120)))
click "$LP_LAUNCH_X" $((launch_y + 4))
sleep 3
e2e_log_lacks "Loading scenario"
# "missing_driver" opens at the pointer: its "OK" button under the text line
shot
ok_x=$((LP_LAUNCH_X + LP_PAD + 10))
ok_y=$(find_button "$ok_x" $((launch_y + 4 + LP_PAD + LP_FONT)) $((launch_y + 4 + 80)))
click "$ok_x" $((ok_y + 4))
shot
if green_dominant "$(e2e_probe "$ok_x" $((ok_y + 4)) | tail -n 1)"; then
    e2e_fail "\"OK\" left the popup open"
fi
click "$LP_MENU_X" "$LP_MENU_QUIT_Y"
e2e_wait_exit 5
e2e_expect_status 0
e2e_file_exists marker.txt
e2e_end
