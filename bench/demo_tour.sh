#!/usr/bin/env bash
# Panel seconds per CPU second of the demo run headless: velarun runs 10
# minutes of panel time (600 s) on the demo package, once without a touch and
# once with a touch every 3 s (tabs, a room card, the setpoint slider, a
# scene, the input screen and its Cancel, a swipe), and the whole process's
# user + system CPU time is measured by bash's `time`.
#   bench/demo_tour.sh [BUILD_DIR]      (default: build, a Release build)
set -euo pipefail
build="${1:-build}"
velarun="$build/tools/velarun/velarun"
package="$build/demo/demo.dat"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "wait 600000" > "$work/idle.txt"

# Each step takes 3 s of panel time; the cycle repeats until 600 s.
steps=("tap 240 770" "tap 100 150" "slider" "tap 240 436" "tap 110 324" "tap 240 568" "swipe" "tap 80 770")
for ((t = 0; t < 600000; t += 3000)); do
  case ${steps[$(((t / 3000) % ${#steps[@]}))]} in
    slider) printf 'press 240 373\nwait 1000\nrelease\nwait 2000\n' ;;
    swipe) printf 'press 100 560\nwait 100\nmove 200 560\nwait 100\nmove 300 560\nwait 300\nrelease\nwait 2500\n' ;;
    *) printf '%s\nwait 2600\n' "${steps[$(((t / 3000) % ${#steps[@]}))]}" ;;   # tap itself waits 400 ms
  esac
done > "$work/tour.txt"

measure() {
  local TIMEFORMAT='%U %S'
  local cpu
  cpu=$({ time TZ=UTC "$velarun" "$package" --clock "2026-05-14 10:09:36" --script "$1" > /dev/null; } 2>&1)
  awk -v name="$2" -v cpu="$cpu" 'BEGIN { split(cpu, c, " "); s = c[1] + c[2];
    printf "%-12s %.2f s CPU for 600 s of panel time: %.0f panel seconds per CPU second\n", name, s, 600 / s }'
}
measure "$work/idle.txt" "no touches"
measure "$work/tour.txt" "touches"
