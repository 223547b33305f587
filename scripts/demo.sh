#!/usr/bin/env bash
# Installs what is missing, builds an optimised maxhost and Torvanes.dlo, and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVANES_TESTS=OFF
cmake --build build/release
build/release/host/maxhost --fresh-work build/release/demo examples/demo.ms
echo "The manager window, opened offscreen at the end of the demonstration, is pictured in"
echo "build/release/demo/manager.png (its widgets are listed in manager.png.structure.txt)."
