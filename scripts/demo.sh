#!/usr/bin/env bash
# Installs what is missing, builds an optimised maxhost and Torvanes.dlo, and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVANES_TESTS=OFF
cmake --build build/release
bash examples/run_demo.sh build/release/host/maxhost build/release/demo
echo "The manager window, opened offscreen at the end of the demonstration, is pictured in"
echo "build/release/demo/manager.png (its widgets are listed in manager.png.structure.txt)."
