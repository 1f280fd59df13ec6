#!/usr/bin/env bash
# velapack check loads a package with the player's own load and size limits,
# and velapack build runs the same checks: what the player would refuse is an
# error (nothing written, status 1), what it would skip or draw cut a
# warning of build and a problem of check.
#
#   check_build.sh VELAPACK WORKDIR
set -uo pipefail

velapack=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

source "$(dirname "$0")/../support/expect.sh"

project() {  # project WIDTH HEIGHT OBJECTS
  printf '{"settings": {"panelWidth": %s, "panelHeight": %s, "modelCode": 6},\n "layers": [{"name": "home", "layerFlags": "0x03", "objects": [%s]}]}\n' "$1" "$2" "$3"
}

project 320 240 '' >good.json
project 4096 4096 '' >huge.json
project 320 240 '{"type": 3, "x1": 300, "y1": 10, "x2": 400, "y2": 20}, {"type": 7, "x1": 10, "y1": 10, "fontSlot": 3, "text": "x"}' >skips.json

expect "build a good project" 0 "" "$velapack" build good.json good.dat
expect "check a good package" 0 "^good.dat: ok, [0-9]+ members$" "$velapack" check good.dat

expect "build a panel the player refuses" 1 "huge.json: the panel is 4096 x 4096 pixels.*\"Project broken!\"" \
  "$velapack" build huge.json huge.dat
[ -e huge.dat ] && { echo "FAIL the refused package was written"; failures=$((failures + 1)); }

# The same package made by hand: the good one with the settings' panel size
# set to 4096 x 4096 (little-endian words at bytes 4 and 8).
"$velapack" unpack good.dat members >/dev/null
printf '\x00\x10\x00\x00\x00\x10\x00\x00' | dd of=members/settings.dat bs=1 seek=4 conv=notrunc status=none
"$velapack" pack members huge.dat
expect "check a panel the player refuses" 1 "huge.dat: the panel is 4096 x 4096 pixels.*\"Project broken!\"" \
  "$velapack" check huge.dat
head -c 100 good.dat >truncated.dat
expect "check a truncated package" 1 "truncated.dat: not a project package.*\"Project file not found!\"" \
  "$velapack" check truncated.dat

expect "build warns of an object outside its panel" 0 \
  "skips.json: warning: layer 0 object 0 .*leaves the 320 x 240 panel" "$velapack" build skips.json skips.dat
expect "build warns of a font slot that does not exist" 0 \
  "skips.json: warning: layer 0 object 1 .*font slot 3 is not filled" "$velapack" build skips.json skips.dat
expect "check finds the object outside its panel" 1 "skips.dat: layer 0 object 0 .*leaves the 320 x 240 panel" \
  "$velapack" check skips.dat
[ "$failures" -eq 0 ]
