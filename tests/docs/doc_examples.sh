#!/usr/bin/env bash
# Runs the command examples of the docs against the demo and compares what
# they print where the docs show it. Only the fenced blocks marked for it
# run: "```sh test" (each line a shell command, run in order in one scratch
# folder where build/ is the build folder and the programs are on PATH) and
# "```velarun test" (the block is a script for `velarun --demo`). A comment
# "# prints: TEXT" after a command is a line the command must print (TEXT
# ending in " ..." is the start of the line), and a shell command must end
# with status 0 unless its comment says "exit status N" first; other
# comments only explain.
#
#   doc_examples.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -uo pipefail

source_dir=$1
build_dir=$(cd "$2" && pwd)
scratch=$3
failures=0
examples=0

rm -rf "$scratch"
mkdir -p "$scratch"
ln -s "$build_dir" "$scratch/build"
export PATH="$build_dir/tools/velapack:$build_dir/tools/velarun:$build_dir/src/app:$PATH"
export TZ=UTC QT_QPA_PLATFORM=offscreen

# The expectation of a line (after "# prints: "), or nothing.
expectation() {
  sed -n 's/.*# .*prints: //p' <<<"$1"
}

# The exit status a line's comment names, or 0.
exit_status() {
  local status
  status=$(sed -n 's/.*# exit status \([0-9]*\).*/\1/p' <<<"$1")
  echo "${status:-0}"
}

# shows OUTPUT EXPECTED: OUTPUT has the line EXPECTED (or one starting with
# it, when EXPECTED ends in " ...").
shows() {
  local output=$1 expected=$2
  if [[ "$expected" == *" ..." ]]; then
    awk -v start="${expected% ...}" 'index($0, start) == 1 { found = 1 } END { exit !found }' <<<"$output"
  else
    grep -qxF -- "$expected" <<<"$output"
  fi
}

report() {  # report WHERE OUTPUT EXPECTED
  echo "FAIL $1: expected the line \"$3\", got:"
  echo "$2"
  failures=$((failures + 1))
}

run_sh_line() {  # run_sh_line WHERE LINE
  local where=$1 line=$2 output expected
  expected=$(expectation "$line")
  output=$(cd "$scratch" && bash -c "$line" 2>&1)
  local status=$?
  examples=$((examples + 1))
  if [ "$status" -ne "$(exit_status "$line")" ]; then
    echo "FAIL $where: \"$line\" ended with status $status:"
    echo "$output"
    failures=$((failures + 1))
  elif [ -n "$expected" ] && ! shows "$output" "$expected"; then
    report "$where" "$output" "$expected"
  else
    echo "ok   $where: ${line%%#*}"
  fi
}

run_velarun_block() {  # run_velarun_block WHERE SCRIPT
  local where=$1 script=$2 output
  output=$(cd "$scratch" && velarun --demo --clock "2026-01-05 08:00:00" --script <(printf '%s\n' "$script") 2>&1)
  local status=$?
  examples=$((examples + 1))
  if [ "$status" -ne 0 ]; then
    echo "FAIL $where: velarun ended with status $status:"
    echo "$output"
    failures=$((failures + 1))
    return
  fi
  while IFS= read -r line; do
    local expected
    expected=$(expectation "$line")
    [ -n "$expected" ] && ! shows "$output" "$expected" && report "$where" "$output" "$expected"
  done <<<"$script"
  echo "ok   $where: velarun script"
}

for doc in "$source_dir"/README.md "$source_dir"/docs/*.md; do
  name=${doc#"$source_dir"/}
  kind= number=0 script= start=0
  while IFS= read -r line; do
    number=$((number + 1))
    if [ -z "$kind" ]; then
      case "$line" in
        '```sh test') kind=sh ;;
        '```velarun test') kind=velarun script= start=$number ;;
      esac
    elif [ "$line" = '```' ]; then
      [ "$kind" = velarun ] && run_velarun_block "$name:$start" "$script"
      kind=
    elif [ "$kind" = sh ]; then
      [ -n "$line" ] && run_sh_line "$name:$number" "$line"
    else
      script+=$line$'\n'
    fi
  done <"$doc"
done

echo "$examples examples"
[ "$examples" -gt 0 ] && [ "$failures" -eq 0 ]
