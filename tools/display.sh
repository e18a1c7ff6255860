# Sourced by the scripts that need a display. start_display [Xvfb options...] starts a virtual
# display with a window manager (JUCE's windows need one), waits until both answer, exports
# DISPLAY and stops both when the script exits. It fails with a message when either does
# not come up within ZORV_DISPLAY_TIMEOUT seconds (default 60).
start_display() {
    local timeout="${ZORV_DISPLAY_TIMEOUT:-60}"
    local display=":$((100 + RANDOM % 800))"
    local log
    log="$(mktemp -t zorv-display.XXXXXX)"
    Xvfb "$display" -screen 0 1600x1400x24 -nolisten tcp "$@" >"$log" 2>&1 &
    xvfb_pid=$!
    wm_pid=""
    trap 'kill $xvfb_pid $wm_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"

    local deadline=$((SECONDS + timeout))
    until xset q >/dev/null 2>&1; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "start_display: the virtual display $display did not start; Xvfb said:" >&2
            cat "$log" >&2
            return 1
        fi
        sleep 0.1
    done

    openbox >>"$log" 2>&1 &
    wm_pid=$!
    # A window manager announces itself on the root window.
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        if ! kill -0 "$wm_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "start_display: the window manager did not start on $display; openbox said:" >&2
            cat "$log" >&2
            return 1
        fi
        sleep 0.1
    done
    rm -f "$log"
}
