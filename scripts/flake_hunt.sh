#!/usr/bin/env bash
# Runs the unit and gui tests many times while both cores are kept busy, in
# the release build and in the AddressSanitizer build, and prints every
# failure: a test that depends on thread order, a wall-clock wait or Xvfb
# timing shows here long before it fails a CI run.
#   scripts/flake_hunt.sh [RUNS]     (default 20 runs of each build)
# Builds what it needs in build/ and build-asan/ (as scripts/test.sh does);
# each run's output is kept in build/flake-hunt/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
logs=$PWD/build/flake-hunt

bash scripts/setup.sh
bash scripts/configure.sh build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2 --target unit_programs gui_programs
bash scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_SANITIZE=ON -DVELA_BENCH=OFF
cmake --build build-asan -j2 --target unit_programs gui_programs
rm -rf "$logs" && mkdir -p "$logs"

# The load: one busy loop per core, at the tests' own priority, for as long
# as the hunt runs.
load=()
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  load+=($!)
done
trap 'kill "${load[@]}" 2>/dev/null || true' EXIT

failures=0
for run in $(seq "$runs"); do
  for build in build build-asan; do
    log=$logs/$build-$run.log
    if ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      ctest --test-dir "$build" -L 'unit|gui' -j2 --output-on-failure >"$log" 2>&1; then
      echo "run $run $build: passed"
    else
      failures=$((failures + 1))
      echo "run $run $build: FAILED ($log)"
      sed -n '/The following tests FAILED/,$p' "$log"
    fi
  done
done
echo "$((runs * 2)) runs ($runs of each build), $failures failed"
[ "$failures" -eq 0 ]
