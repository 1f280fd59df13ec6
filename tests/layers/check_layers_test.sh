#!/usr/bin/env bash
# The include check on small trees: each case is a file under src/ with one
# include, and whether the check must pass.
#   check_layers_test.sh CHECK_SCRIPT
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# file | include line | pass or fail
cases=(
  'data/A.cpp|#include "package/Low.h"|pass'
  'data/A.cpp|#include <package/Low.h>|pass'
  'data/A.cpp|#include "A.h"|pass'
  'data/A.cpp|#include "../package/Low.h"|pass'
  'data/A.cpp|#include <vector>|pass'
  'data/A.cpp|#include <libavutil/opt.h>|pass'
  'data/A.cpp|#include <QtCore/QByteArray>|pass'
  'data/A.cpp|#include "graphics/High.h"|fail'
  'data/A.cpp|#include <graphics/High.h>|fail'
  'data/A.cpp|#  include "graphics/High.h"|fail'
  'data/A.cpp|#include "../graphics/High.h"|fail'
  'graphics/sub/B.h|#include "../../touch/T.h"|fail'
  'data/A.cpp|#include "widgets/Unknown.h"|fail'
  'data/A.cpp|#include "Missing.h"|fail'
  'data/A.cpp|#include <widgets/Unknown.h>|fail'
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/src/package" "$tree/src/data" "$tree/src/graphics/sub" "$tree/src/touch"
  touch "$tree/src/package/Low.h" "$tree/src/data/A.h" "$tree/src/graphics/High.h" "$tree/src/touch/T.h"
  printf '%s\n' "$line" >"$tree/src/$file"
  if bash "$check" "$tree" >/dev/null; then result=pass; else result=fail; fi
  if [ "$result" != "$expected" ]; then
    echo "src/$file with '$line': the check says $result, expected $expected"
    failures=$((failures + 1))
  fi
done
echo "$failures of ${#cases[@]} cases wrong"
[ "$failures" -eq 0 ]
