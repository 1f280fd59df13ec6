#!/usr/bin/env bash
# Idle cost of the desktop player on the demo's start screen: velaplay runs
# under Xvfb, the about dialog is closed with xdotool, and after 3 s more the
# CPU time of each of its threads (the first field of
# /proc/PID/task/TID/schedstat, in ns) is read, again 60 s later; the sum
# over the threads that lived through both reads, then the peak memory
# (VmHWM). The process's clock ticks (10 ms) were too coarse for the figure.
#   bench/player_idle.sh [BUILD_DIR]      (default: build, a Release build)
set -euo pipefail
build="${1:-build}"
player="$(realpath "$build/src/app/velaplay")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/inner.sh" << 'INNER'
set -eu
cd "$2"
"$1" & pid=$!
about=$(timeout 20 xdotool search --sync --onlyvisible --name '^About$' | head -n 1)
xdotool mousemove --window "$about" 325 433 click 1   # the middle of "OK"
sleep 3
threads() { for t in /proc/$pid/task/*; do echo "$(basename "$t") $(cut -d' ' -f1 "$t/schedstat")"; done | sort; }
threads > before.txt
sleep 60
threads > after.txt
join before.txt after.txt | awk '{ ns += $3 - $2 }
  END { printf "idle CPU %.3f s per 60 s (%.3f %% of one core)\n", ns / 1e9, ns / 1e9 / 60 * 100 }'
grep VmHWM "/proc/$pid/status"
kill "$pid"
INNER
xvfb-run -a -s "-screen 0 1920x1200x24" bash "$work/inner.sh" "$player" "$work"
