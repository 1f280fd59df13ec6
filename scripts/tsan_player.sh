#!/usr/bin/env bash
# The desktop player built with ThreadSanitizer (build-tsan, -DVELA_TSAN=ON),
# run for a minute under Xvfb with the demo project: the tour of the README
# over and over (tabs, the living-room card, the slider dragged, the scene
# buttons with their chime, the input screen, swipes, the access-code
# pop-up), with a PulseAudio null sink as the audio device so that the real
# output refills from the mixer. Fails when ThreadSanitizer reports anything;
# the reports stay in build-tsan/tsan-player/.
#
#   bash scripts/tsan_player.sh [SECONDS]      (60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
work=$PWD/build-tsan/tsan-player

if [ -z "${VELA_TSAN_XVFB:-}" ]; then
  bash scripts/setup.sh
  bash scripts/configure.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_TSAN=ON -DVELA_BENCH=OFF
  cmake --build build-tsan -j2 --target velaplay
  rm -rf "$work" && mkdir -p "$work"
  status=0
  VELA_TSAN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1100x24" \
    timeout -k 10 $((seconds + 180)) bash "$0" "$seconds" || status=$?
  reports=$(cat "$work"/tsan.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
  echo "tsan_player: $reports ThreadSanitizer report(s) in $work"
  for log in "$work"/tsan.*; do
    [ -f "$log" ] || continue
    # Each report's first stack frame of each access, for a quick look.
    awk '/^WARNING: ThreadSanitizer/ { print; shown = 0 } /^    #0 / && shown < 2 { print; shown++ }' "$log"
  done
  [ "$status" -eq 0 ] || { echo "tsan_player: the run failed (status $status)" >&2; exit 1; }
  [ "$reports" -eq 0 ] || exit 1
  echo "tsan_player: passed"
  exit 0
fi

# Inside Xvfb from here on.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER

fail() {
  echo "tsan_player: $*" >&2
  exit 1
}

server="" player=""
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A sound server with a 48 kHz mono null sink; without one the player warns
# that the output is not supported and the box is closed below.
cat > "$work/server.pa" <<PA
load-module module-native-protocol-unix
load-module module-null-sink sink_name=vela_sink rate=48000 channels=1 format=s16le
set-default-sink vela_sink
PA
if command -v pulseaudio >/dev/null; then
  pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/server.log" &
  server=$!
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || echo "tsan_player: no sound server; the player runs without an audio device"
fi

TSAN_OPTIONS="halt_on_error=0 log_path=$work/tsan ${TSAN_OPTIONS:-}" build-tsan/src/app/velaplay &
player=$!

# The first visible window whose title matches; fails after 60 s (the
# instrumented player starts slowly).
find_window() {
  timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

about=$(find_window '^About$')
[ -n "$about" ] || fail "no about dialog"
xdotool mousemove --window "$about" 325 433 click 1   # "OK"
main=$(find_window '^VELAPlay')
[ -n "$main" ] || fail "no main window"

# Panel pixel (x, y) is window pixel (120 + x, 121 + y) at zoom 1.
at() { echo $((120 + $1)) $((121 + $2)); }
# A press must last: the touch task samples the finger every 25 ms.
tap() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$main" $(at "$1" "$2") mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.5
}
drag() {   # drag X1 Y1 X2 Y2: pressed, moved in four steps, released
  local k
  # shellcheck disable=SC2046
  xdotool mousemove --window "$main" $(at "$1" "$2") mousedown 1
  for k in 1 2 3 4; do
    sleep 0.15
    # shellcheck disable=SC2046
    xdotool mousemove --window "$main" $(at $(($1 + ($3 - $1) * k / 4)) $(($2 + ($4 - $2) * k / 4)))
  done
  sleep 0.15
  xdotool mouseup 1
  sleep 0.5
}
# Closes any message box ("Audio output not supported!" without a server).
close_boxes() {
  local box
  for box in $(xdotool search --onlyvisible --name '^VELAPlay Error$' 2>/dev/null); do
    xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
  done
}

end=$((SECONDS + seconds))
rounds=0
while [ "$SECONDS" -lt "$end" ]; do
  kill -0 "$player" 2>/dev/null || fail "the player ended during the tour"
  tap 240 770                  # Rooms
  tap 100 150                  # the living-room card
  drag 60 373 420 373          # the setpoint slider
  tap 97 436                   # Eco, Comfort, Boost: the scene changes, the chime plays
  tap 240 436
  tap 381 436
  close_boxes
  tap 110 324                  # the setpoint value: its input screen
  tap 240 568                  # Cancel
  drag 100 560 300 560         # swipe right: back to the rooms
  tap 400 770                  # Service: the access-code pop-up
  tap 240 568                  # Cancel
  tap 80 770                   # Home
  drag 400 560 100 560         # swipe left
  rounds=$((rounds + 1))
done
echo "tsan_player: $rounds rounds of the tour in $seconds s"

xdotool windowfocus --sync "$main" key Escape
for _ in $(seq 300); do
  kill -0 "$player" 2>/dev/null || break
  sleep 0.1
done
status=0
wait "$player" || status=$?
player=""
# ThreadSanitizer's own exit status (66) says it reported; the caller counts.
[ "$status" -eq 0 ] || [ "$status" -eq 66 ] || fail "the player exited with status $status"
