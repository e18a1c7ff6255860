# Sourced by the scripts that need a display. start_display [Xvfb options...] starts a virtual
# display with a window manager (JUCE's windows need one), exports DISPLAY and stops both
# when the script exits.
start_display() {
    local display=":$((100 + RANDOM % 800))"
    Xvfb "$display" -screen 0 1600x1400x24 -nolisten tcp "$@" >/dev/null 2>&1 &
    xvfb_pid=$!
    wm_pid=""
    trap 'kill $xvfb_pid $wm_pid 2>/dev/null || true' EXIT
    export DISPLAY="$display"
    sleep 1
    openbox >/dev/null 2>&1 &
    wm_pid=$!
}
