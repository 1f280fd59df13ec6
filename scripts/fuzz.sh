#!/usr/bin/env bash
# Builds the fuzz targets (block codec, archive, every package loader, the
# start-ups, sound decoder, script engine) with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation in
# build-fuzz, and runs them two at a time (docs/fuzzing.md): each starts from
# its committed seeds (fuzz/seeds/TARGET) and its own corpus
# (build-fuzz/fuzz/corpus/TARGET), which keeps what the runs find.
# The start-up targets run for SECONDS (default 30), the others, which run
# thousands of inputs a second, for half of it.
# Needs the packages of scripts/setup.sh.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
startups=(startup_fuzz records_fuzz diff_fuzz settings_fuzz strings_fuzz objects_fuzz layers_fuzz events_fuzz)
others=(codec_decode_fuzz codec_roundtrip_fuzz archive_fuzz sound_fuzz script_fuzz fonts_fuzz pictures_fuzz
  alarms_fuzz datapoints_fuzz calendars_fuzz schedules_fuzz samplings_fuzz)

CC=clang CXX=clang++ bash "$root/scripts/configure.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELA_FUZZ=ON -DVELA_SANITIZE=ON -DVELA_BENCH=OFF
cmake --build "$build" -j2 --target "${startups[@]}" "${others[@]}" velapack

# The start-up targets also start from the demo project's archive as this
# build made it, and the sound target from the built-in click.
demo_seeds="$build/fuzz/demo-seeds"
mkdir -p "$demo_seeds"
if [ -f "$build/demo/demo.dat" ] && [ -x "$build/tools/velapack/velapack" ]; then
  ASAN_OPTIONS=detect_leaks=0 "$build/tools/velapack/velapack" decompress "$build/demo/demo.dat" "$demo_seeds/demo"
fi
if [ -f "$build/resources/click.ogg" ]; then
  cp "$build/resources/click.ogg" "$demo_seeds/click.ogg"
fi

# One target: its output is printed whole once it ends, so that two running
# at once do not interleave. -close_fd_mask=2: the targets' own stderr
# (libpng's complaints about mutated pictures) is closed; libFuzzer and the
# sanitizers still report there.
run_target() {
  local target="$1" time="$2"
  local corpus="$build/fuzz/corpus/$target" log="$build/fuzz/$target.log"
  local extra=()
  case "$target" in
    startup_fuzz|records_fuzz|diff_fuzz|sound_fuzz) extra=("$demo_seeds") ;;
  esac
  mkdir -p "$corpus" "$root/fuzz/seeds/$target"
  local status=0
  "$build/fuzz/$target" -max_total_time="$time" -max_len=200000 -rss_limit_mb=4096 -close_fd_mask=2 \
    -print_final_stats=1 "$corpus" "$root/fuzz/seeds/$target" "${extra[@]}" >"$log" 2>&1 || status=$?
  echo "== $target for ${time}s (exit $status)"
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" || true
  [ "$status" -eq 0 ] || tail -n 60 "$log"
  return "$status"
}
export -f run_target
export build root demo_seeds

{
  for target in "${startups[@]}"; do echo "$target $seconds"; done
  for target in "${others[@]}"; do echo "$target $(( (seconds + 1) / 2 ))"; done
} | nice xargs -P 2 -L 1 bash -c 'run_target "$0" "$1"'
