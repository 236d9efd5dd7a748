# A private Xvfb on a display number that no other process can hold; sourced by scripts/test and the e2e cases.
# x_server_start sets DISPLAY and XAUTHORITY to the new server; x_server_stop ends it and removes its files.

X_SERVER_PID=
X_SERVER_DIR=

# x_server_start: the server picks a free number itself (-displayfd: an atomic bind, unlike a guessed
# number) and writes it once it accepts connections; a fresh cookie keeps other users' clients out.
# -noreset: the server keeps its state when its last client leaves between two steps of a case.
# Returns 1 with the reason on standard error when no server came up.
x_server_start() {
    X_SERVER_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zq41-x.XXXXXX")
    local auth="$X_SERVER_DIR/auth" number= cookie
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    # the server takes every cookie of its file, whatever display the entry names
    : >"$auth"
    xauth -q -f "$auth" add :0 . "$cookie"
    mkfifo "$X_SERVER_DIR/display"
    Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -noreset -screen 0 1280x1024x24 \
        3>"$X_SERVER_DIR/display" </dev/null >"$X_SERVER_DIR/log" 2>&1 &
    X_SERVER_PID=$!
    # ends at the number's line end, or at once when the server ends before it chose one
    read -r -t 20 number <"$X_SERVER_DIR/display" || true
    if ! [[ $number =~ ^[0-9]+$ ]]; then
        echo "x server: Xvfb gave no display number; its log:" >&2
        cat "$X_SERVER_DIR/log" >&2
        x_server_stop
        return 1
    fi
    xauth -q -f "$auth" add ":$number" . "$cookie"
    export DISPLAY=":$number" XAUTHORITY="$auth"
    x_server_wait_ready
}

# A client must get through (cookie included) before anything else starts.
x_server_wait_ready() {
    local tries
    for tries in $(seq 1 100); do
        if xdotool getdisplaygeometry >/dev/null 2>&1; then
            return 0
        fi
        kill -0 "$X_SERVER_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "x server: display $DISPLAY accepts no client; the Xvfb log:" >&2
    cat "$X_SERVER_DIR/log" >&2
    x_server_stop
    return 1
}

x_server_stop() {
    if [ -n "$X_SERVER_PID" ]; then
        kill "$X_SERVER_PID" 2>/dev/null || true
        wait "$X_SERVER_PID" 2>/dev/null || true
        X_SERVER_PID=
    fi
    if [ -n "$X_SERVER_DIR" ]; then
        rm -rf "$X_SERVER_DIR"
        X_SERVER_DIR=
    fi
}
