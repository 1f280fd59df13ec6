#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the installed tree:
#   install_tree.sh BUILD_DIR SCRATCH_DIR VERSION
# every file in its place, the desktop entry and the MIME type valid (where
# their checkers are installed), each icon a PNG of its folder's size, each
# man page rendering without warnings and naming every option that its
# program's --help lists, and the installed programs answering --version.
set -uo pipefail
build=$1 scratch=$2 version=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch/usr" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
root=$scratch/usr
share=$root/share

for file in bin/velaplay bin/velapack bin/velarun \
            share/applications/velaplay.desktop share/mime/packages/velaplay.xml \
            share/man/man1/velaplay.1.gz share/man/man1/velapack.1.gz share/man/man1/velarun.1.gz \
            share/icons/hicolor/16x16/apps/velaplay.png share/icons/hicolor/256x256/apps/velaplay.png \
            share/velaplay/fonts/ter-u16n.bdf share/velaplay/fonts/LICENCE-Terminus.txt; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$share/applications/velaplay.desktop" || fail "desktop entry"
fi
grep -qx 'MimeType=application/x-velaplay-package;' "$share/applications/velaplay.desktop" \
  || fail "the desktop entry does not take project packages"
if command -v xmllint >/dev/null; then
  xmllint --noout "$share/mime/packages/velaplay.xml" || fail "MIME type file"
fi
# The MIME type goes by the first bytes only: a CSV named *.dat is not a
# package, a package by any name is.
if command -v update-mime-database >/dev/null && command -v gio >/dev/null; then
  update-mime-database "$share/mime" 2>/dev/null
  mkdir -p "$scratch/files"
  printf 'a,b\n1,2\n' >"$scratch/files/table.dat"
  "$root/bin/velapack" compress "$share/mime/packages/velaplay.xml" "$scratch/files/panel.bin"
  for case in "table.dat:text/plain" "panel.bin:application/x-velaplay-package"; do
    type=$(XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$scratch/none" \
           gio info -a standard::content-type "$scratch/files/${case%%:*}" | awk '/content-type/ {print $2}')
    [ "$type" = "${case#*:}" ] || fail "${case%%:*} is taken as $type, not ${case#*:}"
  done
fi

# The installed fonts are for users' projects: velapack converts them.
"$root/bin/velapack" font "$share/velaplay/fonts/ter-u16n.bdf" "$scratch/font16.qvf" \
  || fail "velapack font does not take the installed ter-u16n.bdf"
grep -q "Open Font License" "$share/velaplay/fonts/LICENCE-Terminus.txt" || fail "the fonts' licence is not there"

# Each icon's size is its folder's name.
icon_count=0
for icon in "$share"/icons/hicolor/*/apps/velaplay.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  expected="PNG image data, ${size%x*} x ${size#*x},"
  file "$icon" | grep -q "$expected" || fail "$icon is not $expected ($(file -b "$icon"))"
  icon_count=$((icon_count + 1))
done
[ "$icon_count" -ge 5 ] || fail "only $icon_count icon sizes"

export QT_QPA_PLATFORM=offscreen
for program in velaplay velapack velarun; do
  out=$("$root/bin/$program" --version 2>&1) || fail "$program --version failed"
  [[ "$out" == *"$version"* ]] || fail "$program --version says '$out', not $version"

  page=$share/man/man1/$program.1.gz
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$page" 2>"$scratch/man-warnings") \
    || fail "man cannot render $program.1"
  [ -s "$scratch/man-warnings" ] && fail "$program.1: $(cat "$scratch/man-warnings")"
  [[ "$rendered" == *"VELAPlay $version"* ]] || fail "$program.1 does not carry version $version"
  # Every long option of --help, and every command of velapack, is in the page.
  help=$("$root/bin/$program" --help 2>&1)
  words=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
  [ "$program" = velapack ] && words+=$'\n'$(grep -oE '^  [a-z]+ [A-Z]' <<<"$help" | awk '{print $1}')
  for word in $words; do
    grep -qF -- "$word" <<<"$rendered" || fail "$program.1 does not mention $word"
  done
done

[ "$failures" -eq 0 ] && echo "installed tree: all checks passed"
exit $((failures > 0))
