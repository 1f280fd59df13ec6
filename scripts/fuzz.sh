#!/usr/bin/env bash
# Builds the fuzz targets (block codec, package loaders, start-ups, sound
# decoder, script engine) with
# clang, AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage
# instrumentation in build-fuzz, and runs each for SECONDS (default 30).
# Needs the packages of scripts/setup.sh.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
targets=(codec_decode_fuzz codec_roundtrip_fuzz archive_fuzz startup_fuzz records_fuzz sound_fuzz script_fuzz)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELA_FUZZ=ON -DVELA_SANITIZE=ON -DVELA_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}" velapack

# The start-up targets also start from the demo project's archive, which the
# fuzz build makes itself (the start-up targets embed it).
demo_seeds="$build/fuzz/demo-seeds"
mkdir -p "$demo_seeds"
if [ -f "$build/demo/demo.dat" ] && [ -x "$build/tools/velapack/velapack" ]; then
  ASAN_OPTIONS=detect_leaks=0 "$build/tools/velapack/velapack" decompress "$build/demo/demo.dat" "$demo_seeds/demo"
fi

# The sound target also starts from the built-in click (made with the
# resources the start-up targets link).
if [ -f "$build/resources/click.ogg" ]; then
  cp "$build/resources/click.ogg" "$demo_seeds/click.ogg"
fi

# -close_fd_mask=2: the targets' own stderr (libpng's complaints about mutated
# pictures) is closed; libFuzzer and the sanitizers still report there.
for target in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=4096 -close_fd_mask=2 \
    -print_final_stats=1 "$corpus" "$root/fuzz/seeds" "$demo_seeds"
done
