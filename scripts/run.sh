#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player with its built-in
# project. On a machine without a display ($DISPLAY empty) it runs the player
# for a few seconds under Xvfb instead: it closes the about dialog, saves a
# screenshot of the window and says where it is.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELA_BUILD_DIR:-build}   # the build folder, relative to the top folder

if [ -z "${VELA_RUN_XVFB:-}" ]; then
  bash scripts/setup.sh
  bash scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" -j2 --target velaplay guiprobe >/dev/null
  if [ -n "${DISPLAY:-}" ]; then
    exec "./$build/src/app/velaplay"
  fi
  echo "No display: running the player under Xvfb for a few seconds."
  VELA_RUN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" timeout -k 5 60 bash "$0"
fi

# Under Xvfb.
shot="$PWD/$build/velaplay-screenshot.png"
export XDG_RUNTIME_DIR="$PWD/$build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"./$build/src/app/velaplay" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

about=$(timeout 20 xdotool search --sync --onlyvisible --name '^About$' 2>/dev/null | head -n 1 || true)
[ -n "$about" ] || { echo "run: the about dialog did not appear" >&2; exit 1; }
xdotool mousemove --window "$about" 325 433 click 1   # "OK"
sleep 3                                               # the panel starts
main=$(xdotool search --onlyvisible --name '^VELAPlay' | head -n 1 || true)
[ -n "$main" ] || { echo "run: the main window did not appear" >&2; exit 1; }
"./$build/tests/gui/guiprobe" grab "$main" "$shot"
xdotool windowfocus --sync "$main" key Escape
wait "$pid"
trap - EXIT
echo "Screenshot of the player's window: $shot"
