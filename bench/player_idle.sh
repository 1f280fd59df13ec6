#!/usr/bin/env bash
# Idle cost of the desktop player on the demo's start screen: velaplay runs
# under Xvfb, the about dialog is closed with xdotool, and after 3 s more the
# process's user + system CPU ticks (fields 14 and 15 of /proc/PID/stat, 100
# per second) are read, again 30 s later; then its peak memory (VmHWM).
#   bench/player_idle.sh [BUILD_DIR]      (default: build, a Release build)
set -euo pipefail
build="${1:-build}"
player="$(realpath "$build/src/app/velaplay")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/inner.sh" << 'INNER'
set -eu
"$1" & pid=$!
about=$(timeout 20 xdotool search --sync --onlyvisible --name '^About$' | head -n 1)
xdotool mousemove --window "$about" 325 433 click 1   # the middle of "OK"
sleep 3
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep 30
after=$(ticks)
awk -v t=$((after - before)) 'BEGIN { printf "idle CPU %.2f s per 30 s (%.1f %% of one core)\n", t / 100, t / 30 }'
grep VmHWM "/proc/$pid/status"
kill "$pid"
INNER
xvfb-run -a -s "-screen 0 1920x1200x24" bash "$work/inner.sh" "$player"
