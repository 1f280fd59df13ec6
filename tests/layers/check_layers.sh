#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer above its own, or
# a header it cannot place. The layers, lowest first: package, data, audio,
# graphics, touch, runtime, app.
#   check_layers.sh SOURCE_DIR
#
# Every include form counts: "layer/File.h" and <layer/File.h>, a path
# relative to the including file ("File.h", "../layer/File.h"). A quoted
# include must name a file under src/; an include in angle brackets with a
# folder must name a layer or a known library (FFmpeg's and Qt's folders);
# one without a folder is a standard or Qt header.
set -euo pipefail
src="$(cd "$1/src" && pwd)"
external_folders=" libavformat libavcodec libswresample libavutil "

rank() {
  case "$1" in
    package) echo 0 ;; data) echo 1 ;; audio) echo 2 ;; graphics) echo 3 ;;
    touch) echo 4 ;; runtime) echo 5 ;; app) echo 6 ;; *) echo -1 ;;
  esac
}

# The layer folder of an absolute path under src/, or nothing.
layer_of() {
  local rest="${1#"$src"/}"
  [ "$rest" != "$1" ] && [ "${rest#*/}" != "$rest" ] && echo "${rest%%/*}"
}

# The layer an include of `file` reaches; "?" when it cannot be placed and
# nothing for an outside header.
target_layer() {
  local file="$1" form="$2" path="$3" dir resolved
  dir="$(dirname "$file")"
  if [ "$form" = '"' ]; then
    for resolved in "$dir/$path" "$src/$path"; do
      if [ -f "$resolved" ]; then
        resolved="$(realpath -m "$resolved")"
        layer_of "$resolved" || echo "?"
        return
      fi
    done
    echo "?"
    return
  fi
  case "$path" in
    */*) ;;
    *) return ;;   # <vector>, <QImage>
  esac
  local folder="${path%%/*}"
  if [ "$(rank "$folder")" -ge 0 ]; then
    echo "$folder"
  elif [ "${external_folders#* "$folder" }" = "$external_folders" ] && [[ "$folder" != Qt* ]]; then
    echo "?"
  fi
}

faults=0
while IFS= read -r file; do
  own_layer="$(layer_of "$file" || true)"
  own=$(rank "${own_layer:-app}")
  while IFS=$'\t' read -r form path; do
    target="$(target_layer "$file" "$form" "$path")"
    [ -z "$target" ] && continue
    if [ "$target" = "?" ]; then
      echo "${file#"$src"/}: includes $form$path, which is no layer's header and no known library's"
      faults=$((faults + 1))
    elif [ "$(rank "$target")" -gt "$own" ]; then
      echo "${file#"$src"/}: includes $form$path, of $target/ (a layer above)"
      faults=$((faults + 1))
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*/\1\t\2/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp')
echo "$faults faulty includes"
[ "$faults" -eq 0 ]
