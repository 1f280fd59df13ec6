#!/usr/bin/env bash
# Runs every benchmark and the long runs on a Release build and writes
# docs/performance.md: the codec beside liblz4 and memcpy, the canvas beside
# pixman, every demo screen, the start-up to the first frame, the headless
# demo's panel seconds per CPU second (a day of panel time), the desktop
# player's idle CPU and peak memory, audio decoding. About 10 minutes.
#   scripts/bench.sh [REPETITIONS]     (default 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
repetitions="${1:-3}"
build="$root/build"
bash "$root/scripts/setup.sh"
programs=(codec_bench canvas_bench demo_bench sound_bench saver_bench trend_bench editor_bench diff_bench)

bash "$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVELA_BENCH=ON
cmake --build "$build" -j2 --target "${programs[@]}" velaplay velarun velademo

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
{
  date -u '+%Y-%m-%d %H:%M UTC'
  grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'
  echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
       "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "commit $(git -C "$root" rev-parse --short HEAD)"
} > "$results/machine.txt"

for program in "${programs[@]}"; do
  echo "== $program"
  "$build/bench/$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
      --benchmark_out="$results/$program.json" --benchmark_out_format=json
done
echo "== demo_soak.sh"
bash "$root/bench/demo_soak.sh" "$build" 24 | tee "$results/soak.txt"
echo "== player_idle.sh"
bash "$root/bench/player_idle.sh" "$build" | tee "$results/idle.txt"

python3 "$root/scripts/bench_report.py" "$results" "$root/demo/demo.json" > "$root/docs/performance.md"
echo "docs/performance.md written"
