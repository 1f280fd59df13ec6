#!/usr/bin/env bash
# The demo living headless for a day: velarun runs 24 hours of panel time on
# the demo package from Thursday 10:09:36, so the night-setback schedule
# switches at 22:00 and at 06:00, with a touch every few minutes (the tabs,
# the living room's "Test fault", the alarm bar's "i", the alarm list's keys,
# a swipe), the kitchen window closed and opened again now and then, and the
# clock saver on the standby screen after a minute without a touch. A second
# run plays the same script for its first hour only. Each run prints the
# whole process's user + system CPU time and peak resident memory
# (/usr/bin/time), how many schedule and alarm events the trace shows, the
# panel's clock at the end beside the host clock (the panel reads the host
# clock again every minute, so they differ by less than a minute), and what
# velarun wrote to its error output.
#   bench/demo_soak.sh [BUILD_DIR] [HOURS]   (default: build, a Release build; 24)
set -euo pipefail
build="${1:-build}"
hours="${2:-24}"
velarun="$build/tools/velarun/velarun"
package="$build/demo/demo.dat"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One cycle of 22 minutes; every tap itself takes 400 ms of panel time. While
# the alarm bar shows the panel stays awake, so the idle timeouts follow an
# acknowledgement. The touch task looks every 200 ms while the saver runs, so
# the touch that wakes the panel is held for 300 ms.
cycle() {
  # The touch that wakes the panel from the saver goes home.
  local wake='press 240 400\nwait 300\nrelease\nwait 100\n'
  # Rooms, the living room, "Test fault" raises the heat-pump fault.
  printf "${wake}tap 240 770\ntap 100 150\ntap 397 507\nwait 178400\n"
  # The bar's "i", "Acknowledge all", "Close"; the saver after a minute.
  printf 'tap 409 26\ntap 353 600\ntap 240 686\nwait 178800\n'
  # The living room again: "Test fault" clears the fault.
  printf "${wake}tap 240 770\ntap 100 150\ntap 397 507\nwait 178400\n"
  # The kitchen window closes; Rooms and a swipe back home.
  printf "${wake}write 122 1 0 0\ntap 240 770\npress 100 560\nwait 100\nmove 200 560\nwait 100\nmove 300 560\nwait 300\nrelease\nwait 178700\n"
  # The window opens again (the alarm bar ends the saver): "i", "Acknowledge"
  # (the newest entry), "Close"; then nobody touches the panel.
  printf 'write 122 1 1 0\nwait 1000\ntap 409 26\ntap 125 600\ntap 240 686\nwait 417800\n'
  # A touch wakes the panel; Rooms, Home.
  printf "${wake}tap 240 770\ntap 80 770\nwait 178800\n"
}
cycle_ms=$((4 * 180000 + 180000 + 420000))

# The script for SECONDS of panel time: a second for the start (touches
# count from then on), whole cycles, then waiting to the end.
script() {
  local total=$(($1 * 1000)) t=1000
  echo "wait 1000"
  while ((t + cycle_ms <= total)); do cycle; t=$((t + cycle_ms)); done
  echo "wait $((total - t))"
  # The panel's clock: year, month, day, hour, minute, second.
  for address in 64000 64004 64008 64012 64016 64020; do echo "read $address 6"; done
}

run() {
  local seconds=$1 name=$2
  script "$seconds" > "$work/script.txt"
  /usr/bin/time -f "%U %S %M" -o "$work/time.txt" env TZ=UTC "$velarun" "$package" \
      --clock "2026-05-14 10:09:36" --trace schedules,alarms,layers --script "$work/script.txt" \
      > "$work/trace.txt" 2> "$work/errors.txt"
  read -r user system rss < "$work/time.txt"
  local host panel
  host=$(TZ=UTC date -d "2026-05-14 10:09:36 UTC + $seconds seconds" '+%Y-%m-%d %H:%M:%S')
  panel=$(awk '/^640[0-2][0-9] 6 / { v[$1] = $3 }
               END { printf "%04d-%02d-%02d %02d:%02d:%02d", v[64000], v[64004], v[64008], v[64012], v[64016], v[64020] }' \
          "$work/trace.txt")
  echo "$name panel clock $panel, host clock $host, $(wc -l < "$work/errors.txt") lines of errors"
  awk -v name="$name" -v user="$user" -v sys="$system" -v rss="$rss" -v panel="$seconds" '
    / schedule / { schedules++ } / alarm come / { come++ } / alarm go / { go++ } / alarm ack / { ack++ }
    / layer 21$/ { standby++ }  # the standby screen, the last layer
    END { printf "%-4s %6.1f s CPU (user %s + system %s) for %d s of panel time, peak RSS %d KiB;" \
                 " %d schedule events, %d alarms came, %d went, %d acknowledgements, standby %d times\n",
                 name, user + sys, user, sys, panel, rss, schedules, come, go, ack, standby }' "$work/trace.txt"
}
run 3600 "1 h"
run $((hours * 3600)) "$hours h"
