#!/usr/bin/env bash
# with-display.sh COMMAND [ARGUMENT...]
# Runs a Windows test program under Wine on a private X desktop: Xvfb on a display it picks
# itself, openbox as the window manager. Wine's session (wineserver and its desktop process)
# takes the display it starts with, so the script waits for the prefix's running session to
# end before the command and again after it, before the desktop stops. The command's exit
# code is the script's.
set -uo pipefail

server=${WINESERVER:-wineserver}
work=$(mktemp -d /tmp/quorvel-wine-desktop-XXXXXX)
xvfb= manager=
stop() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT

# Xvfb writes the display number it chose to the descriptor it is given.
exec {numberOut}>"$work/display"
Xvfb -displayfd "$numberOut" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec {numberOut}>&-
deadline=$((SECONDS + 30))
until grep -q '^[0-9]' "$work/display" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "with-display.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1
    fi
    sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")

# On a loaded machine openbox now and then ends before it takes over: start it again while
# the deadline lasts.
deadline=$((SECONDS + 60))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if [ -z "$manager" ] || ! kill -0 "$manager" 2>/dev/null; then
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        manager=$!
    fi
    if [ $SECONDS -ge $deadline ]; then
        echo "with-display.sh: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1
    fi
    sleep 0.1
done

"$server" -w
"$@"
status=$?
"$server" -w
exit $status
