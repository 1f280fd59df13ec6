#!/usr/bin/env bash
# Checks that the README's atlas of the demo's screens (docs/atlas, drawn by
# velarun --atlas) is current: every layer of the demo package drawn anew
# matches its picture pixel for pixel, no picture is left over or missing,
# and the README shows each one.
#
#   atlas_check.sh VELARUN IMGDIFF PACKAGE ATLAS_DIR README WORK_DIR
#
# With VELA_REBASELINE=1 ATLAS_DIR is rewritten from this run instead (the
# README table stays hand-written: add a new screen's row yourself).
set -euo pipefail

if [ $# -ne 6 ]; then
  echo "usage: atlas_check.sh VELARUN IMGDIFF PACKAGE ATLAS_DIR README WORK_DIR" >&2
  exit 2
fi
velarun=$1 imgdiff=$2 package=$3 atlas=$4 readme=$5 work=$6

# The clock the README's pictures were drawn at (a Thursday morning).
readonly clock="2026-05-14 10:09:36"

rm -rf "$work"
mkdir -p "$work"
TZ=UTC "$velarun" "$package" --clock "$clock" --atlas "$work/atlas"

if [ "${VELA_REBASELINE:-}" = 1 ]; then
  rm -rf "$atlas"
  cp -R "$work/atlas" "$atlas"
  echo "rebaselined $atlas"
  exit 0
fi

status=0
fresh=$(cd "$work/atlas" && ls)
kept=$(cd "$atlas" && ls)
if [ "$fresh" != "$kept" ]; then
  echo "atlas: the demo's layers and the pictures in $atlas differ:" >&2
  diff <(echo "$kept") <(echo "$fresh") >&2 || true
  status=1
fi
for picture in $fresh; do
  if [ -f "$atlas/$picture" ] && ! "$imgdiff" "$work/atlas/$picture" "$atlas/$picture" "$work/${picture%.png}.diff.png"; then
    echo "atlas: layer picture $picture no longer matches the demo" >&2
    status=1
  fi
  if ! grep -q "docs/atlas/$picture" "$readme"; then
    echo "atlas: the README does not show docs/atlas/$picture" >&2
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "atlas: after a change to the demo, rewrite the pictures with" >&2
  echo "  VELA_REBASELINE=1 ctest --test-dir build -R e2e_demo_atlas" >&2
fi
exit $status
