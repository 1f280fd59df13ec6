#!/usr/bin/env bash
# velapack build --watch: builds at once, builds again when the project's JSON
# or a file it reads changes (the package then equals a plain build's), and
# keeps the package as it was while the project does not compile.
#
#   velapack_watch.sh VELAPACK PICTURE_A PICTURE_B WORKDIR
set -uo pipefail

velapack=$(realpath "$1")
pictureA=$(realpath "$2")
pictureB=$(realpath "$3")
work=$4
rm -rf "$work"
mkdir -p "$work/project/pictures"
cd "$work"

project() {   # project COLOUR: the JSON with that clear colour
  cat > project/project.json <<JSON
{"settings": {"panelWidth": 160, "panelHeight": 120, "modelCode": 6},
 "pictures": [{"name": "pic0000.qvp", "file": "pictures/logo.png"}],
 "layers": [{"name": "home", "layerFlags": "0x03", "clearColour": "$1"}]}
JSON
}

# Waits (at most 60 s, only so that a broken watch cannot hang the test) until
# the command succeeds.
until_true() {
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
differs() { [ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"; }
failures=0
check() {   # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
# The package a plain build of the project as it is now gives.
plain() { "$velapack" build project/project.json expected.dat; }

cp "$pictureA" project/pictures/logo.png
project 0xFF1A2430
# The package lies inside the project's folder: its own writes must not set
# off endless builds.
"$velapack" build --watch project/project.json project/panel.dat >watch.log 2>&1 &
watcher=$!
trap 'kill $watcher 2>/dev/null; wait $watcher 2>/dev/null' EXIT

check "first build" until_true test -s project/panel.dat
plain && check "first build is a plain build" cmp -s project/panel.dat expected.dat
cp project/panel.dat before.dat

project 0xFF49C77F
check "rebuilt after the JSON changed" until_true differs project/panel.dat before.dat
plain && check "the JSON change as a plain build" until_true cmp -s project/panel.dat expected.dat
cp project/panel.dat before.dat

cp "$pictureB" project/pictures/logo.png
check "rebuilt after a picture changed" until_true differs project/panel.dat before.dat
plain && check "the picture change as a plain build" until_true cmp -s project/panel.dat expected.dat
cp project/panel.dat before.dat

echo '{"settings": ' > project/project.json
check "a broken project is reported" until_true grep -q "the package stays as it was" watch.log
check "the package stays" cmp -s project/panel.dat before.dat
check "the error beside the package says why" until_true grep -q "project.json" project/panel.dat.error
check "the watch goes on" kill -0 $watcher

project 0xFFC04020
check "rebuilt once mended" until_true differs project/panel.dat before.dat
check "the error file goes" test ! -e project/panel.dat.error
plain && check "the mended project as a plain build" until_true cmp -s project/panel.dat expected.dat

builds=$(grep -c "^velapack: built" watch.log)
check "one write per change, none for its own package ($builds)" test "$builds" -eq 4

[ "$failures" -eq 0 ] || { echo "--- watch.log"; cat watch.log; exit 1; }
