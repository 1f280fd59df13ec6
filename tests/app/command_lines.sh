#!/usr/bin/env bash
# The three programs' command lines: --help and --version as users expect
# (velaplay's without a display), the existing usage texts still there, and
# velaplay's usage errors ending with status 2 before any window opens, and
# its failures to load or to find a display ending with status 1.
#
#   command_lines.sh VELAPLAY VELAPACK VELARUN VERSION
set -uo pipefail

velaplay=$1
velapack=$2
velarun=$3
version=$4

source "$(dirname "$0")/../support/expect.sh"

nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
expect "velaplay --version" 0 "^velaplay $version\$" "${nodisplay[@]}" "$velaplay" --version
expect "velaplay -v" 0 "^velaplay $version\$" "${nodisplay[@]}" "$velaplay" -v
expect "velaplay --help" 0 "\[PACKAGE\]" "${nodisplay[@]}" "$velaplay" --help
expect "velaplay --help-all" 0 "-platform" "${nodisplay[@]}" "$velaplay" --help-all
# Qt's own single-dash options are words, never taken for -v.
expect "velaplay -reverse --help" 0 "Usage: .*\[PACKAGE\]" "${nodisplay[@]}" "$velaplay" -reverse --help
expect "velaplay two packages" 2 "more than one package" env QT_QPA_PLATFORM=offscreen "$velaplay" a.dat b.dat
expect "velaplay --watch without a package" 2 "--watch needs a PACKAGE" env QT_QPA_PLATFORM=offscreen "$velaplay" --watch
# A package that does not load is one line on stderr and status 1, and with
# no display nothing waits for a box; without any display Qt is not started.
expect "velaplay missing package" 1 "^velaplay: /nonexistent/x\.dat: No such file or directory\$" \
  "${nodisplay[@]}" "$velaplay" -platform offscreen /nonexistent/x.dat
expect "velaplay without a display" 1 "^velaplay: no display .*-platform offscreen" \
  "${nodisplay[@]}" "$velaplay" /nonexistent/x.dat
expect "velaplay unknown option" 2 "Unknown option 'bogus'" env QT_QPA_PLATFORM=offscreen "$velaplay" --bogus

expect "velapack --version" 0 "^velapack $version\$" "$velapack" --version
expect "velapack --help" 0 "build PROJECT.json PACKAGE" "$velapack" --help
expect "velapack no command" 2 "Usage: velapack COMMAND" "$velapack"
expect "velarun --version" 0 "^velarun $version\$" "$velarun" --version
expect "velarun --help" 0 "velarun PACKAGE \[--clock" "$velarun" --help
expect "velarun no package" 2 "no package given" "$velarun" --clock "2026-01-01 00:00:00"
expect "velarun --atlas without a folder" 2 "^velarun: --atlas needs a folder" "$velarun" --demo --atlas
expect "velarun --demo runs the built-in demo" 0 "^layer [0-9]+\$" "$velarun" --demo --script <(echo layer)
expect "velarun read outside the block" 1 ":1: address 200000 .*outside the system block" \
  "$velarun" --demo --script <(echo "read 200000 5")
expect "velarun write outside the block" 1 ":1: address 131072 .*outside the system block" \
  "$velarun" --demo --script <(echo "write 131072 6 1")

[ "$failures" -eq 0 ]
