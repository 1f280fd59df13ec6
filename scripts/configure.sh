#!/usr/bin/env bash
# Configures a build folder as every script here does: Ninja, and ccache
# where it is installed. The cache lives in the user's home, and paths under
# the top folder count relative to it, so a later run on the same machine
# reuses it from any clone; the test programs' precompiled headers are cached
# too (the settings ccache's manual gives for them). A folder made by another
# generator starts afresh.
#   scripts/configure.sh DIR [CMAKE_ARGS...]
#   VELA_WERROR=1   the project's own code builds with warnings as errors
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
args=(-G Ninja)
if command -v ccache >/dev/null; then
  launcher="env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1"
  launcher+=";CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  args+=("-DCMAKE_C_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher")
fi
if [ "${VELA_WERROR:-0}" = 1 ]; then
  args+=(-DVELA_WERROR=ON)
fi
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
cmake -S . -B "$dir" "${args[@]}" "$@" >/dev/null
