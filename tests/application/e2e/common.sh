# Shared steps of the end-to-end cases: own X server, scratch working directory, the running binary and checks.
# A case script sources this file, calls e2e_begin "$@" and then the steps below.
# Arguments of every case: ZQ41_BINARY SOURCE_DIR [PNG_PROBE].

set -euo pipefail

E2E_TIME_LIMIT=30

# shellcheck source=../../support/x_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/x_server.sh"

# Re-runs the calling case under its own X server (keys must not reach another case's window),
# bounded by the time limit; the timeout ends the whole process group, the server is stopped after it.
e2e_begin() {
    if [ -z "${E2E_UNDER_XVFB:-}" ]; then
        local status=0
        trap x_server_stop EXIT
        trap 'exit 143' TERM
        x_server_start || { echo "e2e: FAILED: no X server of its own"; exit 1; }
        E2E_UNDER_XVFB=1 timeout -k 5 "$E2E_TIME_LIMIT" bash "$0" "$@" || status=$?
        if [ "$status" -eq 124 ]; then
            echo "e2e: FAILED: timed out after ${E2E_TIME_LIMIT} s"
        fi
        exit "$status"
    fi
    ZQ41=$1
    SOURCE_DIR=$2
    PNG_PROBE=${3:-}
    export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ZQ41_PID=
    WORK=
    trap e2e_cleanup EXIT
    # the timeout's signal: leave through the clean-up
    trap 'exit 124' TERM
}

e2e_fail() {
    echo "e2e: FAILED: $*"
    if [ -n "$WORK" ]; then
        echo "e2e: working directory kept: $WORK"
        for file in stdout.txt stderr.txt log.txt errors.txt; do
            if [ -f "$WORK/$file" ]; then
                echo "---- $file (last 40 lines)"
                tail -n 40 "$WORK/$file"
            fi
        done
        WORK_KEEP=1
    fi
    exit 1
}

# E2E_KEEP=1 in the environment keeps the last working directory for a look.
e2e_cleanup() {
    if [ -n "$ZQ41_PID" ] && kill -0 "$ZQ41_PID" 2>/dev/null; then
        kill -9 "$ZQ41_PID" 2>/dev/null || true
    fi
    e2e_second_cleanup
    if [ -n "$WORK" ] && [ -z "${WORK_KEEP:-}" ]; then
        if [ -n "${E2E_KEEP:-}" ]; then
            echo "e2e: working directory kept: $WORK"
        else
            rm -rf "$WORK"
        fi
    fi
}

# e2e_ended WHAT: the binary ended too early; fails with its exit code.
e2e_ended() {
    local status=0
    wait "$ZQ41_PID" || status=$?
    ZQ41_PID=
    e2e_fail "zq41 ended (exit code $status) before $1"
}

# e2e_workdir [LINE]...: a fresh working directory with links to content/'s entries and the CI
# settings profile copied as zq41.ini, plus the given lines and the marker command.
e2e_workdir() {
    if [ -n "$WORK" ]; then
        rm -rf "$WORK"
    fi
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/zq41-e2e.XXXXXX")
    local content="$SOURCE_DIR/content" entry name
    for entry in "$content"/*; do
        name=$(basename "$entry")
        # only the data folders: a log a test left in content/ must not become this run's log
        [ -d "$entry" ] || continue
        case "$name" in
            zq41.ini | ci | fonts | screenshots) ;;
            # the run writes its region cache next to the scenario: a copy, never the source tree
            scenery) cp -R "$entry" "$WORK/$name" ;;
            *) ln -s "$entry" "$WORK/$name" ;;
        esac
    done
    # Written by the run: never a link into the source tree.
    mkdir "$WORK/screenshots"
    e2e_run_files "$@"
}

# e2e_no_launcher_background: "textures" becomes a directory of links to content/textures/'s entries
# without "logo", so that the launcher draws no background and the renderer's own frame shows.
e2e_no_launcher_background() {
    rm "$WORK/textures"
    mkdir "$WORK/textures"
    local entry
    for entry in "$SOURCE_DIR/content/textures"/*; do
        [ "$(basename "$entry")" = logo ] || ln -s "$entry" "$WORK/textures/"
    done
}

# e2e_content_copy [LINE]...: the working directory is a copy of content/ made with plain "cp -r",
# as a user makes one, with the profile of e2e_workdir.
e2e_content_copy() {
    if [ -n "$WORK" ]; then
        rm -rf "$WORK"
    fi
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/zq41-e2e.XXXXXX")
    rmdir "$WORK"
    cp -r "$SOURCE_DIR/content" "$WORK"
    rm -f "$WORK/log.txt" "$WORK/errors.txt"
    e2e_run_files "$@"
}

# e2e_run_files [LINE]...: the fonts and the CI profile as zq41.ini in the working directory, plus the
# given lines and the marker command.
e2e_run_files() {
    local content="$SOURCE_DIR/content"
    mkdir -p "$WORK/fonts"
    local fonts=/usr/share/fonts/truetype/dejavu
    [ -f "$fonts/DejaVuSans.ttf" ] && ln -sf "$fonts/DejaVuSans.ttf" "$WORK/fonts/dejavusans.ttf"
    [ -f "$fonts/DejaVuSansMono.ttf" ] && ln -sf "$fonts/DejaVuSansMono.ttf" "$WORK/fonts/dejavusansmono.ttf"
    cp "$content/ci/zq41.ini" "$WORK/zq41.ini"
    {
        echo
        local line
        for line in "$@"; do
            echo "$line"
        done
        # '_' reads as a blank: the shell runs "touch marker.txt" after a normal shut-down
        echo "execonexit touch_marker.txt"
    } >>"$WORK/zq41.ini"
}

# e2e_scenery_fixture NAME: replaces the scenery link by a directory of links plus the test fixture NAME.
e2e_scenery_fixture() {
    local fixture="$SOURCE_DIR/tests/application/fixtures/scenery/$1" entry
    [ -f "$fixture" ] || e2e_fail "missing fixture $fixture"
    cp "$fixture" "$WORK/scenery/$1"
}

# e2e_start [ARG]...: starts the binary in the working directory.
e2e_start() {
    (cd "$WORK" && exec "$ZQ41" "$@" >stdout.txt 2>stderr.txt) &
    ZQ41_PID=$!
}

# e2e_start_second WORKDIR [ARG]...: a second instance in its own working directory under an X server of
# its own, started in a subshell that stops that server when the instance ends. Sets SECOND_PID (the
# instance), SECOND_DISPLAY and SECOND_XAUTHORITY (for xdotool).
SECOND_PID=
SECOND_SHELL=
SECOND_WORK=
e2e_start_second() {
    SECOND_WORK=$1
    shift
    local info="$SECOND_WORK/second_instance.txt"
    rm -f "$info"
    (
        trap - EXIT
        x_server_start || exit 1
        (cd "$SECOND_WORK" && exec "$ZQ41" "$@" >stdout.txt 2>stderr.txt) &
        local pid=$!
        printf '%s %s %s\n' "$pid" "$DISPLAY" "$XAUTHORITY" >"$info.new"
        mv "$info.new" "$info"
        local status=0
        wait "$pid" || status=$?
        echo "$status" >"$SECOND_WORK/second_status.txt"
        x_server_stop
    ) &
    SECOND_SHELL=$!
    local limit=$((SECONDS + 30))
    until [ -s "$info" ]; do
        kill -0 "$SECOND_SHELL" 2>/dev/null || e2e_fail "the second instance's X server did not start"
        [ "$SECONDS" -lt "$limit" ] || e2e_fail "the second instance did not start"
        sleep 0.05
    done
    read -r SECOND_PID SECOND_DISPLAY SECOND_XAUTHORITY <"$info"
}

# e2e_second_wait_exit SECONDS: waits for the second instance; sets SECOND_STATUS.
e2e_second_wait_exit() {
    local limit=$((SECONDS + $1))
    while [ ! -s "$SECOND_WORK/second_status.txt" ]; do
        [ "$SECONDS" -lt "$limit" ] || e2e_fail "the second instance still running after $1 s"
        sleep 0.05
    done
    wait "$SECOND_SHELL" 2>/dev/null || true
    SECOND_SHELL=
    SECOND_PID=
    SECOND_STATUS=$(cat "$SECOND_WORK/second_status.txt")
    if grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:' "$SECOND_WORK/stderr.txt" 2>/dev/null; then
        e2e_fail "sanitizer report on the second instance's standard error"
    fi
}

e2e_second_cleanup() {
    if [ -n "$SECOND_PID" ] && kill -0 "$SECOND_PID" 2>/dev/null; then
        kill -9 "$SECOND_PID" 2>/dev/null || true
    fi
    if [ -n "$SECOND_SHELL" ]; then
        wait "$SECOND_SHELL" 2>/dev/null || true
    fi
    if [ -n "$SECOND_WORK" ] && [ -z "${WORK_KEEP:-}" ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$SECOND_WORK"
    fi
}

# e2e_wait_exit SECONDS: waits for the binary to end and sets ZQ41_STATUS; a sanitizer report fails the case.
e2e_wait_exit() {
    local limit=$((SECONDS + $1))
    while kill -0 "$ZQ41_PID" 2>/dev/null; do
        [ "$SECONDS" -lt "$limit" ] || e2e_fail "zq41 still running after $1 s"
        sleep 0.05
    done
    ZQ41_STATUS=0
    wait "$ZQ41_PID" || ZQ41_STATUS=$?
    ZQ41_PID=
    if grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:' "$WORK/stderr.txt" 2>/dev/null; then
        e2e_fail "sanitizer report on standard error"
    fi
}

e2e_expect_status() {
    [ "$ZQ41_STATUS" -eq "$1" ] || e2e_fail "exit code $ZQ41_STATUS, expected $1"
}

# e2e_wait_log TEXT: waits until log.txt holds a line containing TEXT (fixed string).
e2e_wait_log() {
    while ! grep -qF -- "$1" "$WORK/log.txt" 2>/dev/null; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "logging: $1"
        sleep 0.05
    done
}

# e2e_wait_frame COUNT: waits until the driving mode has run COUNT frames (a power of two: the
# program logs "driving mode: frame N" at each one). A picture taken then depends on the frames
# drawn, not on how fast the machine draws them.
e2e_wait_frame() {
    (($1 > 0 && ($1 & ($1 - 1)) == 0)) || e2e_fail "e2e_wait_frame $1: not a power of two"
    e2e_wait_log_line "driving mode: frame $1"
}

# e2e_settle_frames MIN: waits for the frame count MIN, and for at least twice the frames run so
# far, so that keys pressed before the call have had as many frames again to act, however late.
e2e_settle_frames() {
    local last count=$1
    last=$(grep -oxE 'driving mode: frame [0-9]+' "$WORK/log.txt" 2>/dev/null | tail -n 1 | grep -oE '[0-9]+$' || true)
    if [ -n "$last" ] && [ $((4 * last)) -gt "$count" ]; then
        count=$((4 * last))
    fi
    e2e_wait_frame "$count"
}

# e2e_wait_log_line LINE: waits until log.txt holds exactly this line.
e2e_wait_log_line() {
    while ! grep -qxF -- "$1" "$WORK/log.txt" 2>/dev/null; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "logging: $1"
        sleep 0.05
    done
}

# e2e_wait_window: waits for the visible main window; sets WID.
e2e_wait_window() {
    WID=
    while [ -z "$WID" ]; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "its window showed"
        WID=$(xdotool search --onlyvisible --classname '^zq41window$' 2>/dev/null | head -n 1 || true)
        [ -n "$WID" ] || sleep 0.05
    done
}

# e2e_wait_title TITLE: waits until the main window bears that title.
e2e_wait_title() {
    while [ "$(xdotool getwindowname "$WID")" != "$1" ]; do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "the window was titled $1"
        sleep 0.05
    done
}

# e2e_pointer X Y: moves the pointer into the window; with no window manager the keyboard
# focus follows the pointer.
e2e_pointer() {
    xdotool mousemove --window "$WID" "$1" "$2"
}

# e2e_click X Y: a left click at the window point.
e2e_click() {
    e2e_pointer "$1" "$2"
    sleep 0.3 # a frame with the pointer in place
    xdotool click --window "$WID" 1
}

# e2e_keys KEY...: presses and releases each key, with time between them for a frame to pass.
e2e_keys() {
    local key
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.3
    done
}

# e2e_quit: F10 opens the quit popup, Y confirms; the binary must end with 0 within 15 s (the
# sanitized build draws the demo on llvmpipe, a few frames a second on a busy machine).
e2e_quit() {
    e2e_pointer 320 240
    e2e_keys F10 y
    e2e_wait_exit 15
    e2e_expect_status 0
}

e2e_log_has() {
    grep -qF -- "$1" "$WORK/log.txt" 2>/dev/null || e2e_fail "log.txt lacks: $1"
}

e2e_log_lacks() {
    if grep -qF -- "$1" "$WORK/log.txt" 2>/dev/null; then
        e2e_fail "log.txt holds: $1"
    fi
}

# e2e_log_line_has PATTERN: a whole log line matches the extended regular expression.
e2e_log_line_has() {
    grep -qxE -- "$1" "$WORK/log.txt" 2>/dev/null || e2e_fail "log.txt has no line matching: $1"
}

# e2e_log_order PATTERN...: each whole-line extended regular expression matches a line after the previous match.
e2e_log_order() {
    local after=0 pattern line
    for pattern in "$@"; do
        line=$(tail -n +"$((after + 1))" "$WORK/log.txt" 2>/dev/null | grep -nxE -m 1 -- "$pattern" | cut -d: -f1 || true)
        [ -n "$line" ] || e2e_fail "log.txt has no line matching \"$pattern\" after line $after"
        after=$((after + line))
    done
}

e2e_file_exists() {
    [ -e "$WORK/$1" ] || e2e_fail "$1 is missing"
}

e2e_file_absent() {
    [ ! -e "$WORK/$1" ] || e2e_fail "$1 exists"
}

# e2e_errors_only LINE...: errors.txt, when there is one, holds its header line and no errors but these.
e2e_errors_only() {
    [ -e "$WORK/errors.txt" ] || return 0
    local line allowed known
    while IFS= read -r line; do
        known=
        for allowed in "$@"; do
            [ "$line" != "$allowed" ] || known=1
        done
        [ -n "$known" ] || [ -z "$line" ] || e2e_fail "errors.txt holds: $line"
    done < <(tail -n +2 "$WORK/errors.txt")
}

e2e_end() {
    echo "e2e: passed"
}

# e2e_screenshot X Y: with the pointer at (X, Y) presses Print and waits for the writer's log line;
# sets SHOT to the file's path relative to the working directory.
e2e_screenshot() {
    local stamp='[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_[0-9]+\.png' line
    e2e_pointer "$1" "$2"
    sleep 0.3 # a frame with the pointer in place
    xdotool key Print
    until line=$(grep -m 1 -E '^(saved|failed to save) ' "$WORK/log.txt" 2>/dev/null); do
        kill -0 "$ZQ41_PID" 2>/dev/null || e2e_ended "the screenshot was written"
        sleep 0.05
    done
    [[ $line =~ ^saved\ (screenshots/$stamp)$ ]] || e2e_fail "unexpected screenshot line: $line"
    SHOT=${BASH_REMATCH[1]}
    e2e_file_exists "$SHOT"
}

# e2e_probe X Y...: the screenshot's "WIDTH HEIGHT FORMAT" line, then "R G B A" per pixel (y 0 = top row).
e2e_probe() {
    [ -x "$PNG_PROBE" ] || e2e_fail "no PNG probe given"
    "$PNG_PROBE" "$WORK/$SHOT" "$@" || e2e_fail "libpng cannot decode $SHOT"
}

# e2e_match_reference NAME: the screenshot against reference/NAME.png (see png_probe's compare mode);
# a failed match keeps the working directory with the screenshot and difference.png. With
# E2E_STORE_REFERENCES=1 (scripts/update-gfx-references) the screenshot becomes the reference instead.
e2e_match_reference() {
    local reference="$SOURCE_DIR/tests/application/e2e/reference/$1.png" result
    [ -x "$PNG_PROBE" ] || e2e_fail "no PNG probe given"
    if [ -n "${E2E_STORE_REFERENCES:-}" ]; then
        mkdir -p "$(dirname "$reference")"
        cp "$WORK/$SHOT" "$reference"
        echo "e2e: stored $reference"
        return
    fi
    [ -f "$reference" ] || e2e_fail "no reference picture $reference"
    if ! result=$("$PNG_PROBE" --compare "$WORK/$SHOT" "$reference" "$WORK/difference.png"); then
        e2e_fail "the screenshot does not match $1.png: $result"
    fi
    echo "e2e: matches $1.png: $result"
}

# e2e_expect_colour WHAT "R G B A" "R G B": each channel within 3 of the expected one, alpha opaque.
e2e_expect_colour() {
    local r g b a er eg eb
    read -r r g b a <<<"$2"
    read -r er eg eb <<<"$3"
    local difference
    for difference in $((r - er)) $((g - eg)) $((b - eb)); do
        [ "${difference#-}" -le 3 ] || e2e_fail "$1 is $r $g $b, expected $3"
    done
    [ "$a" -eq 255 ] || e2e_fail "$1 has alpha $a"
}

# The legacy renderer's start-up clear colour (0.2, 0.4, 0.33333334) and the GUI's menu-bar colour (0.1 grey), as bytes.
export E2E_LEGACY_CLEAR_RGB="51 102 85"
export E2E_MENU_BAR_RGB="26 26 26"
