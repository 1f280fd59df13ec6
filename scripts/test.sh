#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build's
# whole suite, the unit and end-to-end tests of the Qt 6 build, the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and each fuzz target for a short time. Each build makes
# only the programs its tests run; at the end (also after a failure) a table
# shows each stage's wall time (docs/testing.md).
#
# Builds use Ninja, and ccache where it is installed (scripts/configure.sh).
#   VELA_WERROR=1   the project's own code builds with warnings as errors
#   VELA_FUZZ_SECONDS=N   how long each start-up fuzz target runs (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

# --- the stage table ---------------------------------------------------------
rows=()
current=""
started=$SECONDS
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
print_table() {
  local status=$?
  echo
  printf '%-24s %9s\n' "stage" "wall time"
  local row
  for row in "${rows[@]}"; do echo "$row"; done
  printf '%-24s %9s\n' "total" "$(minutes $((SECONDS - started)))"
  [ "$status" -eq 0 ] || echo "FAILED in stage: $current"
}
trap print_table EXIT

# stage NAME COMMAND...: runs the command as one row of the table.
stage() {
  current=$1
  shift
  local start=$SECONDS
  echo "== $current"
  "$@"
  rows+=("$(printf '%-24s %9s' "$current" "$(minutes $((SECONDS - start)))")")
}

# --- builds ------------------------------------------------------------------
configure() { bash scripts/configure.sh "$@"; }

# The gui tests share one lock (Xvfb displays); the others run two at a time.
tests() { ctest --test-dir "$@" -j2 --output-on-failure; }

release_build() {
  configure build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j2
}
qt6_build() {
  configure build-qt6 -DCMAKE_BUILD_TYPE=Release -DVELA_QT6=ON -DVELA_BENCH=OFF
  cmake --build build-qt6 -j2 --target unit_programs e2e_programs
}
asan_build() {
  configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_SANITIZE=ON -DVELA_BENCH=OFF
  cmake --build build-asan -j2 --target unit_programs
}
asan_tests() {
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    tests build-asan -L unit
}
tsan_build() {
  configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_TSAN=ON -DVELA_BENCH=OFF
  cmake --build build-tsan -j2 --target unit_programs
}
tsan_tests() { TSAN_OPTIONS=halt_on_error=1 tests build-tsan -L unit; }

stage "setup" bash scripts/setup.sh
stage "Release build" release_build
stage "Release tests" tests build
stage "Qt 6 build" qt6_build
stage "Qt 6 tests" tests build-qt6 -L 'unit|e2e'
stage "ASan+UBSan build" asan_build
stage "ASan+UBSan tests" asan_tests
stage "TSan build" tsan_build
stage "TSan tests" tsan_tests
stage "fuzz" bash scripts/fuzz.sh "${VELA_FUZZ_SECONDS:-30}"
