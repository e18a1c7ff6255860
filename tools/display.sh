# Sourced by the scripts that need a display. start_display [Xvfb options...] starts a virtual
# display with a window manager (JUCE's windows need one), waits until both answer, exports
# DISPLAY and stops both when the script exits. It fails with a message when either does
# not come up within ZORV_DISPLAY_TIMEOUT seconds (default 60).
start_display() {
    local display=":$((100 + RANDOM % 800))"
    display_log="$(mktemp -t zorv-display.XXXXXX)"
    display_deadline=$((SECONDS + ${ZORV_DISPLAY_TIMEOUT:-60}))
    Xvfb "$display" -screen 0 1600x1400x24 -nolisten tcp "$@" >"$display_log" 2>&1 &
    xvfb_pid=$!
    wm_pid=""
    trap 'kill $xvfb_pid $wm_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    wait_for_display "the virtual display $display" "$xvfb_pid" xset q || return 1

    openbox >>"$display_log" 2>&1 &
    wm_pid=$!
    # A window manager announces itself on the root window.
    wait_for_display "the window manager on $display" "$wm_pid" has_window_manager || return 1
    rm -f "$display_log"
}

has_window_manager() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# wait_for_display WHAT PID COMMAND...: waits until COMMAND succeeds, while PID lives and the
# deadline has not passed.
wait_for_display() {
    local what=$1 pid=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$display_deadline" ]; then
            echo "start_display: $what did not start; it said:" >&2
            cat "$display_log" >&2
            return 1
        fi
        sleep 0.1
    done
}
