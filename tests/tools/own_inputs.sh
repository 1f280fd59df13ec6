#!/usr/bin/env bash
# No command of velapack or velarun writes over one of its own inputs: each
# case below names an input as (or through) its output, and must end with
# status 2, a line that says so, and the input as it was.
#
#   own_inputs.sh VELAPACK VELARUN PICTURE.png WORKDIR
set -uo pipefail

velapack=$1
velarun=$2
picture=$3
work=$4
failures=0

rm -rf "$work"
mkdir -p "$work/sub" "$work/unpacked"
cd "$work" || exit 1
cp "$picture" pic.png
cat >project.json <<'JSON'
{"settings": {"panelWidth": 320, "panelHeight": 240, "modelCode": 6},
 "pictures": [{"name": "pic0000.qvp", "file": "pic.png"}],
 "layers": [{"name": "home", "layerFlags": "0x03", "clearColour": 4278190335}]}
JSON
"$velapack" build project.json panel.dat || { echo "FAIL the project does not build"; exit 1; }
"$velapack" unpack panel.dat unpacked || { echo "FAIL the package does not unpack"; exit 1; }
ln project.json hardlink.json
echo "layer" >script.txt
echo "shot panel.dat" >shot.txt
echo "audio audio.txt" >audio.txt
mkdir atlas && cp panel.dat atlas/layer000.png
mkdir out && cp panel.dat out/settings.dat   # a package named as one of its members

# case NAME INPUT COMMAND...: the command refuses to write over INPUT.
case_() {
  local name=$1 input=$2
  shift 2
  local before output status
  before=$(sha256sum <"$input")
  output=$("$@" 2>&1)
  status=$?
  if [ "$status" -ne 2 ] || ! grep -Eq "input of this (command|run)|an input of this run" <<<"$output" \
     || [ "$(sha256sum <"$input")" != "$before" ]; then
    echo "FAIL $name: status $status, output:"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

case_ "build over its project" project.json "$velapack" build project.json project.json
case_ "build over another spelling" project.json "$velapack" build project.json sub/../project.json
case_ "build over a hard link" project.json "$velapack" build project.json hardlink.json
case_ "build over a picture it reads" pic.png "$velapack" build project.json pic.png
case_ "compress over its input" script.txt "$velapack" compress script.txt script.txt
case_ "decompress over its input" panel.dat "$velapack" decompress panel.dat panel.dat
case_ "font over its BDF" script.txt "$velapack" font script.txt script.txt
case_ "pack over its list" unpacked/members.txt "$velapack" pack unpacked unpacked/members.txt
case_ "pack over a member" unpacked/settings.dat "$velapack" pack unpacked unpacked/settings.dat
case_ "unpack over its package" out/settings.dat "$velapack" unpack out/settings.dat out
case_ "velarun shot over the package" panel.dat "$velarun" panel.dat --script shot.txt
case_ "velarun audio over the script" audio.txt "$velarun" panel.dat --script audio.txt
case_ "velarun atlas over the package" atlas/layer000.png "$velarun" atlas/layer000.png --atlas atlas

# Outputs that are not inputs are still written.
if "$velapack" build project.json sub/other.dat && [ -s sub/other.dat ]; then
  echo "ok   build to a new file"
else
  echo "FAIL build to a new file"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
