#!/usr/bin/env bash
# Builds the fuzz targets (block codec, package loaders) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, and runs each for SECONDS
# (default 30). Needs the packages of scripts/setup.sh.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
targets=(codec_decode_fuzz codec_roundtrip_fuzz archive_fuzz)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELA_FUZZ=ON -DVELA_SANITIZE=ON -DVELA_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=70000 -print_final_stats=1 \
    "$corpus" "$root/fuzz/seeds"
done
