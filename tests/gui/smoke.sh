#!/usr/bin/env bash
# GUI smoke test: the real player with the demo project under Xvfb. Closes the
# about dialog with its OK button, checks that the main window opens at the
# largest zoom that fits the screen and that the zoom keys (Ctrl+0, +, -,
# Ctrl+=, Ctrl+-, Ctrl+F) size it, clicks on the panel, captures the window
# at zoom 2 and 1 and checks its pixels, and leaves with Escape, expecting
# exit status 0.
#
#   smoke.sh PLAYER GUIPROBE WORKDIR
#
# It starts its own Xvfb (with_xvfb.sh) with `timeout` inside, so neither a
# hung player nor a modal box can keep the test or the X server alive.
set -euo pipefail

player=$1
probe=$2
work=$3

if [ -z "${VELA_SMOKE_XVFB:-}" ]; then
  mkdir -p "$work"
  # The screen is big enough for the window at zoom 2 (1430 x 2084), which
  # grows to the right and downwards from its centred place.
  VELA_SMOKE_XVFB=1 exec bash "$(dirname "$0")/with_xvfb.sh" 2400x3200x24 90 bash "$0" "$@"
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
# No settings from an earlier run: the window must open at the fitting zoom.
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

# The demo project: a 480 x 800 display at 120, 121 of the 715 x 1042 device
# picture.
readonly displayX=120 displayY=121 displayW=480 displayH=800

fail() {
  echo "smoke: $*" >&2
  exit 1
}

pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# The first visible window whose title matches; fails after 60 s.
find_window() {
  # Not a failure here: the caller says what is missing. (With pipefail, a
  # search that outlives head by a second match would end the script.)
  timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}

# Waits until window $1 is $2 x $3 pixels.
wait_size() {
  local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
  for _ in $(seq 300); do
    eval "$(xdotool getwindowgeometry --shell "$1")"
    [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ] && return 0
    sleep 0.1
  done
  fail "window is ${WIDTH}x${HEIGHT}, expected $2x$3"
}

# Captures window $1 into $2 until it shows the panel at zoom $3 (the player
# repaints in its own time); fails with the last capture after a minute.
check_shot() {
  for _ in $(seq 300); do
    "$probe" grab "$1" "$2" 2>/dev/null &&
      "$probe" check "$2" "$3" "$displayX" "$displayY" "$displayW" "$displayH" 2>/dev/null && return 0
    sleep 0.2
  done
  "$probe" grab "$1" "$2" || fail "cannot capture the window"
  "$probe" check "$2" "$3" "$displayX" "$displayY" "$displayW" "$displayH" || fail "wrong picture in $2"
}

"$player" &
pid=$!

about=$(find_window '^About$')
[ -n "$about" ] || fail "no about dialog"
xdotool mousemove --window "$about" 325 433 click 1   # the middle of "OK"
for _ in $(seq 300); do
  xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1 && fail "the about dialog stays open"

main=$(find_window '^VELAPlay')
[ -n "$main" ] || fail "no main window"
# 3 is the largest zoom step at which the 715 x 1042 device fits 2400 x 3200.
wait_size "$main" 2145 3126

xdotool windowfocus --sync "$main"
xdotool key ctrl+0
wait_size "$main" 715 1042
xdotool key ctrl+equal
wait_size "$main" 786 1146
xdotool key ctrl+minus minus
wait_size "$main" 643 937
xdotool key ctrl+f
wait_size "$main" 2145 3126
xdotool key ctrl+0 plus plus plus plus plus
wait_size "$main" 1430 2084

# A tap in the display, at zoom 2.
xdotool mousemove --window "$main" $((2 * displayX + 200)) $((2 * displayY + 300)) click 1
check_shot "$main" zoom2.png 2

xdotool key ctrl+0
wait_size "$main" 715 1042
check_shot "$main" zoom1.png 1

xdotool key Escape
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the player exited with status $status"
echo "smoke: passed"
