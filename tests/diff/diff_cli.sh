#!/usr/bin/env bash
# velapack diff's command line: its exit status (0 same, 1 different,
# 2 trouble in one line), JSON inputs compiled in memory, --json, and a page
# that would write over an input.
# usage: diff_cli.sh VELAPACK DEMO_DIR WORK_DIR
set -euo pipefail
velapack=$1 demo=$2 work=$3
rm -rf "$work" && mkdir -p "$work/out"
cd "$work"
ln -s "$demo/fonts" "$demo/pictures" "$demo/sounds" .
cp "$demo/demo.json" demo.json
sed 's/"text": "Outdoor"/"text": "Outside"/' demo.json > outside.json
cmp -s demo.json outside.json && { echo "the edit did not apply"; exit 1; }
clock=(--clock "2026-05-14 10:09:36")

expect() {   # expect STATUS COMMAND...: runs the diff, checks its status
  local want=$1; shift
  set +e; "$velapack" diff "$@" > stdout.txt 2> stderr.txt; local got=$?; set -e
  [ "$got" -eq "$want" ] || { echo "velapack diff $*: status $got, expected $want"; cat stdout.txt stderr.txt; exit 1; }
}

"$velapack" build demo.json a.dat
"$velapack" build demo.json b.dat
expect 0 a.dat b.dat "${clock[@]}"
[ ! -s stdout.txt ] || { echo "identical packages reported changes:"; cat stdout.txt; exit 1; }
expect 0 demo.json a.dat "${clock[@]}"

expect 1 a.dat outside.json "${clock[@]}"
grep -qx 'strings\[4\]: "Outdoor" -> "Outside"' stdout.txt || { echo "no string line:"; cat stdout.txt; exit 1; }
expect 1 a.dat outside.json "${clock[@]}" --json
python3 -c 'import json, sys; r = json.load(open("stdout.txt")); sys.exit(r["same"] or len(r["layers"]) != 2)' \
  || { echo "--json: not two changed layers:"; cat stdout.txt; exit 1; }

head -c 100 a.dat > broken.dat
expect 2 a.dat broken.dat "${clock[@]}"
[ "$(wc -l < stderr.txt)" -eq 1 ] && grep -q "broken.dat" stderr.txt || { echo "not one line naming it:"; cat stderr.txt; exit 1; }
expect 2 a.dat missing.dat
expect 2 a.dat b.dat --layers some

# The page's index.html would be OLD itself: nothing is written over it.
cp a.dat out/index.html
expect 2 out/index.html outside.json "${clock[@]}" --html out
cmp -s a.dat out/index.html || { echo "an input was written over"; exit 1; }
echo "diff_cli: ok"
