#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build's
# whole suite, the unit and end-to-end tests of the Qt 6 build, the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and each fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure

cmake -S . -B build-qt6 -DCMAKE_BUILD_TYPE=Release -DVELA_QT6=ON -DVELA_BENCH=OFF >/dev/null
cmake --build build-qt6 -j2
ctest --test-dir build-qt6 -L 'unit|e2e' --output-on-failure

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_SANITIZE=ON -DVELA_BENCH=OFF >/dev/null
cmake --build build-asan -j2
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan -L unit --output-on-failure

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_TSAN=ON -DVELA_BENCH=OFF >/dev/null
cmake --build build-tsan -j2
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L unit --output-on-failure

if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${VELA_FUZZ_SECONDS:-30}"
fi
