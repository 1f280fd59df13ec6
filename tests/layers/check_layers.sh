#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer above its own.
# The layers, lowest first: package, data, audio, graphics, touch, runtime, app.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
src="$1/src"
rank() {
  case "$1" in
    package) echo 0 ;; data) echo 1 ;; audio) echo 2 ;; graphics) echo 3 ;;
    touch) echo 4 ;; runtime) echo 5 ;; app) echo 6 ;; *) echo -1 ;;
  esac
}
upward=0
while IFS= read -r file; do
  own=$(rank "$(basename "$(dirname "$file")")")
  while IFS= read -r target; do
    if [ "$(rank "$target")" -gt "$own" ]; then
      echo "${file#"$1"/} includes $target/ (a layer above)"
      upward=$((upward + 1))
    fi
  done < <(sed -n 's|^#include "\([a-z]*\)/.*|\1|p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp')
echo "$upward upward includes"
[ "$upward" -eq 0 ]
