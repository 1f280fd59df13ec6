#!/usr/bin/env bash
# The desktop player's audio output into a real sound server: starts
# PulseAudio with a 48 kHz mono null sink as the default sink, records the
# sink's monitor with pacat while soundprobe plays a 1000 Hz tone of 1 s
# through the player's output, then measures the recording. Everything the
# server and the clients keep (HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME) lives
# under WORK. Where no server can start the test is skipped (status 77).
# usage: sound_output.sh SOUNDPROBE WORK
set -u
probe=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home" "$work/runtime" "$work/config" || exit 1
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
unset PULSE_SERVER

cat > "$work/server.pa" <<PA
load-module module-native-protocol-unix
load-module module-null-sink sink_name=vela_sink rate=48000 channels=1 format=s16le
set-default-sink vela_sink
PA

if ! command -v pulseaudio >/dev/null || ! command -v pacat >/dev/null; then
  echo "SKIPPED: pulseaudio or pacat is not installed (scripts/setup.sh installs them)"
  exit 77
fi
pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/server.log" &
server=$!
recorder=""
cleanup() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  kill "$server" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "SKIPPED: the sound server did not start here; its log:"
  cat "$work/server.log" 2>/dev/null
  exit 77
fi

pacat --record -d vela_sink.monitor --raw --format=s16le --rate=48000 --channels=1 > "$work/capture.raw" &
recorder=$!
sleep 0.5
"$probe" play 1000 1000 || { echo "FAIL: the output did not stop after the tone"; exit 1; }
sleep 0.5
kill "$recorder"; wait "$recorder" 2>/dev/null; recorder=""
"$probe" measure "$work/capture.raw" 1000 1000
