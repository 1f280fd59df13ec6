#!/usr/bin/env bash
# Runs one end-to-end case (docs/e2e.md): builds the case's project with
# velapack (or takes the package given), runs its script with velarun at a
# fixed clock in UTC, and compares the printed lines with expected.txt and
# every screenshot with its golden PNG in the case folder, pixel for pixel.
#
#   run_case.sh VELAPACK VELARUN IMGDIFF CASE_DIR WORK_DIR FONTS_DIR [PACKAGE]
#
# CASE_DIR holds script.txt, expected.txt, one golden PNG per `shot` of the
# script, and project.json with any files it names, unless PACKAGE is given.
# A file `trace` in CASE_DIR holds the KINDS of velarun's --trace. The files
# of CASE_DIR/members/ are added to the built package as they are (members
# the compiler refuses, such as a sound that does not decode). What velarun
# prints to stderr (the player's messages) follows the printed lines, each
# as "stderr: LINE". Each `audio FILE.wav` capture of the script is measured
# by wavstat (built beside IMGDIFF) and its lines are appended after that.
# FONTS_DIR is linked as fonts/ beside the project, so projects name the demo's
# BDF fonts as "fonts/ter-u16n.bdf". Everything the run makes stays in
# WORK_DIR: the package, actual.txt, the shots, and NAME.diff.png for each
# shot that differs.
#
# With VELA_REBASELINE=1 the case's expected.txt and golden PNGs are rewritten
# from this run instead of compared.
set -euo pipefail

if [ $# -lt 6 ] || [ $# -gt 7 ]; then
  echo "usage: run_case.sh VELAPACK VELARUN IMGDIFF CASE_DIR WORK_DIR FONTS_DIR [PACKAGE]" >&2
  exit 2
fi
velapack=$1 velarun=$2 imgdiff=$3 case_dir=$4 work=$5 fonts=$6
package=${7:-}

readonly clock="2026-05-14 10:09:36"   # a Thursday

rm -rf "$work"
mkdir -p "$work"

if [ -z "$package" ]; then
  mkdir -p "$work/project"
  cp -R "$case_dir"/. "$work/project/"
  ln -s "$fonts" "$work/project/fonts"
  package="$work/package.dat"
  "$velapack" build "$work/project/project.json" "$package"
  if [ -d "$case_dir/members" ]; then
    "$velapack" unpack "$package" "$work/members" >/dev/null
    for member in "$case_dir"/members/*; do
      cp "$member" "$work/members/"
      basename "$member" >> "$work/members/members.txt"
    done
    "$velapack" pack "$work/members" "$package"
  fi
fi

cd "$work"
trace=()
if [ -f "$case_dir/trace" ]; then
  trace=(--trace "$(tr -d '[:space:]' < "$case_dir/trace")")
fi
TZ=UTC "$velarun" "$package" --clock "$clock" "${trace[@]}" --script "$case_dir/script.txt" > actual.txt 2> stderr.txt
sed 's/^/stderr: /' stderr.txt >> actual.txt
for capture in $(sed -n 's/^audio[[:space:]]\{1,\}\([^[:space:]#]*\.wav\).*/\1/p' "$case_dir/script.txt"); do
  "$(dirname "$imgdiff")/wavstat" "$capture" >> actual.txt
done

# The screenshots the script takes, in order.
shots=$(sed -n 's/^shot[[:space:]]\{1,\}\([^[:space:]#]*\.png\).*/\1/p' "$case_dir/script.txt")

if [ "${VELA_REBASELINE:-}" = 1 ]; then
  cp actual.txt "$case_dir/expected.txt"
  for shot in $shots; do
    cp "$shot" "$case_dir/$shot"
  done
  echo "rebaselined $case_dir"
  exit 0
fi

status=0
if ! diff -u "$case_dir/expected.txt" actual.txt; then
  echo "e2e: $case_dir: the printed lines differ from expected.txt (see above)" >&2
  status=1
fi
for shot in $shots; do
  if [ ! -f "$case_dir/$shot" ]; then
    echo "e2e: $case_dir: no golden picture $shot (VELA_REBASELINE=1 makes one)" >&2
    status=1
  elif ! "$imgdiff" "$shot" "$case_dir/$shot" "${shot%.png}.diff.png"; then
    echo "e2e: $case_dir: $work/$shot differs from the golden picture" >&2
    status=1
  fi
done
exit $status
