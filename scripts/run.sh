#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 >/dev/null
./build/tools/velapack/velapack pack demo/minimal build/minimal.dat
./build/tools/velapack/velapack list build/minimal.dat
./build/tools/velapack/velapack check build/minimal.dat
