#!/usr/bin/env bash
# The tools window under Xvfb: the real player with the demo project and a
# watch list for it; F12 opens the tools window, Ctrl+Tab twice turns to its
# values, a capture of the window is taken (WORKDIR/tools-window.png, the
# README's picture), F12 closes it again and Escape ends the player with
# exit status 0.
#
#   tools_window.sh PLAYER GUIPROBE WORKDIR
set -euo pipefail

player=$1
probe=$2
work=$3

if [ -z "${VELA_TOOLS_XVFB:-}" ]; then
  mkdir -p "$work"
  VELA_TOOLS_XVFB=1 exec bash "$(dirname "$0")/with_xvfb.sh" 1600x1200x24 90 bash "$0" "$@"
fi

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/velaplay" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

# The built-in package's watch list: the living room and three clock words.
cat > "$XDG_CONFIG_HOME/velaplay/VELAPlay.dat.watch" <<'JSON'
{"watch": [
  {"name": "living room temperature", "address": 100, "type": 5, "bit": 0},
  {"name": "living room setpoint", "address": 102, "type": 5, "bit": 0},
  {"name": "clock: hour", "address": 64012, "type": 6, "bit": 0},
  {"name": "clock: minute", "address": 64016, "type": 6, "bit": 0},
  {"name": "clock: second", "address": 64020, "type": 6, "bit": 0}
]}
JSON

fail() {
  echo "tools_window: $*" >&2
  exit 1
}

pid=""
closer=""
cleanup() {
  [ -z "$closer" ] || kill "$closer" 2>/dev/null || true
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

find_window() {
  # Not a failure here: the caller says what is missing. (With pipefail, a
  # search that outlives head by a second match would end the script.)
  timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}

"$player" &
pid=$!

about=$(find_window '^About$')
[ -n "$about" ] || fail "no about dialog"
xdotool mousemove --window "$about" 325 433 click 1   # "OK"
main=$(find_window '^VELAPlay')
[ -n "$main" ] || fail "no main window"
sleep 1   # the start screen is drawn

# Panel pixel (x, y) is window pixel (120 + x, 121 + y) at zoom 1.
tap() {
  xdotool mousemove --window "$main" $((120 + $1)) $((121 + $2)) mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.5
}
# Without a sound server the first sound's output warns in a box, whenever
# the worker gets to it: closed as it comes, for as long as the test may run.
(
  for _ in $(seq 450); do
    for box in $(xdotool search --onlyvisible --name '^VELAPlay Error$' 2>/dev/null); do
      xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    done
    sleep 0.2
  done
) &
closer=$!
tap 240 770   # Rooms, with a click
tap 100 150   # the living-room card
tap 97 436    # Eco: the scene goes to the heat pump

xdotool windowfocus --sync "$main" key F12
tools=$(find_window '^VELAPlay Tools$')
[ -n "$tools" ] || fail "F12 opened no tools window"
xdotool windowfocus --sync "$tools" key ctrl+Tab ctrl+Tab   # past the panel page and the clock
sleep 1
"$probe" grab "$tools" tools-window.png || fail "cannot capture the tools window"
eval "$(xdotool getwindowgeometry --shell "$tools")"
"$probe" size tools-window.png "$WIDTH" "$HEIGHT" || fail "the capture is not the tools window"

xdotool windowfocus --sync "$tools" key F12
for _ in $(seq 300); do
  xdotool search --onlyvisible --name '^VELAPlay Tools$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^VELAPlay Tools$' >/dev/null 2>&1 && fail "F12 left the tools window open"

xdotool windowfocus --sync "$main" key Escape
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the player exited with status $status"
echo "tools_window: passed"
