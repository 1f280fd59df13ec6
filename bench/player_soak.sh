#!/usr/bin/env bash
# The desktop player for a long time: velaplay runs the demo under Xvfb (and,
# where PulseAudio is installed, with a null sink as its sound device), the
# about dialog is closed with xdotool, and a tour of taps on the panel view
# repeats every few seconds (the Rooms tab, the living room, the setpoint
# slider, a scene key, whose script plays the chime, the setpoint's input
# screen and its Cancel, a swipe, the Home tab). The resident memory (VmRSS)
# is sampled every minute; at the end the script prints the series, the
# first and last sample, the growth between them, and the peak (VmHWM).
#   bench/player_soak.sh [BUILD_DIR] [SECONDS]   (default: build, a Release build; 3600)
set -euo pipefail
build="${1:-build}"
seconds="${2:-3600}"
player="$(realpath "$build/src/app/velaplay")"
work="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A sound server of our own, kept under $work, so that sounds really play.
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  mkdir -p "$work/home" "$work/runtime" "$work/config" && chmod 700 "$work/runtime"
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
  unset PULSE_SERVER
  printf '%s\n' "load-module module-native-protocol-unix" \
    "load-module module-null-sink sink_name=soak_sink rate=48000 channels=1 format=s16le" \
    "set-default-sink soak_sink" > "$work/server.pa"
  pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/server.log" &
  server=$!
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 && echo "sound: a PulseAudio null sink" || echo "sound: no server started"
else
  echo "sound: PulseAudio is not installed; the player has no sound device"
fi

cat > "$work/inner.sh" << 'INNER'
set -eu
player=$1 seconds=$2
"$player" & pid=$!
about=$(timeout 20 xdotool search --sync --onlyvisible --name '^About$' | head -n 1)
xdotool mousemove --window "$about" 325 433 click 1   # the middle of "OK"
sleep 2
main=$(xdotool search --onlyvisible --name '^VELAPlay' | head -n 1)
# The demo's display starts at 120, 121 in the device picture (zoom 1).
at() { echo $((120 + $1)) $((121 + $2)); }
tap() { xdotool mousemove --window "$main" $(at "$1" "$2") mousedown 1 sleep 0.3 mouseup 1; }
swipe() {
  xdotool mousemove --window "$main" $(at 100 560) mousedown 1 sleep 0.1 \
    mousemove --window "$main" $(at 200 560) sleep 0.1 mousemove --window "$main" $(at 300 560) sleep 0.3 mouseup 1
}
slider() { xdotool mousemove --window "$main" $(at 240 373) mousedown 1 sleep 1 mouseup 1; }
steps=("tap 240 770" "tap 100 150" "slider" "tap 240 436" "tap 110 324" "tap 240 568" "swipe" "tap 80 770")
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"; }
start=$(date +%s) next=$start step=0
series=()
while :; do
  now=$(date +%s)
  if [ "$now" -ge "$next" ]; then
    series+=("$(rss)")
    next=$((next + 60))
  fi
  [ $((now - start)) -ge "$seconds" ] && break
  kill -0 "$pid" || { echo "the player ended early"; exit 1; }
  ${steps[$((step % ${#steps[@]}))]}
  step=$((step + 1))
  sleep 3
done
series+=("$(rss)")
echo "touch steps: $step"
echo "RSS per minute [kB]: ${series[*]}"
first=${series[0]} last=${series[$((${#series[@]} - 1))]}
echo "first $first kB, last $last kB, growth $((last - first)) kB"
grep VmHWM "/proc/$pid/status"
kill "$pid"
INNER
xvfb-run -a -s "-screen 0 1920x1200x24" bash "$work/inner.sh" "$player" "$seconds"
