#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb picks a free display itself
# (-displayfd) and says which, so servers started at the same moment never
# take the same one, and the command ends within SECONDS however it hangs.
#   with_xvfb.sh SCREEN SECONDS COMMAND...     (SCREEN as WIDTHxHEIGHTxDEPTH)
set -euo pipefail
screen=$1 seconds=$2
shift 2

displayfile=$(mktemp)
server=""
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -f "$displayfile"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$displayfile" 2>/dev/null &
server=$!
# The server writes its display number once it accepts clients (at most 10 s).
for _ in $(seq 200); do
  grep -q '^[0-9]\+$' "$displayfile" && break
  kill -0 "$server" 2>/dev/null || { echo "with_xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=$(head -n 1 "$displayfile")
[ -n "$display" ] || { echo "with_xvfb: Xvfb gave no display" >&2; exit 1; }

status=0
DISPLAY=":$display" timeout -k 5 "$seconds" "$@" || status=$?
exit "$status"
