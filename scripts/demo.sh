#!/usr/bin/env bash
# Installs what is missing, builds an optimised maxhost and Torvanes.dlo, and runs the demonstration.
# The installation and the build write to a log; the terminal shows one line per stage, and
# the log's path when a stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=$PWD/build/demo-build.log
: >"$log"

# Runs a stage with its output in the log; on failure shows the log's end and where it is.
stage() {
    local title=$1
    shift
    echo "== $title"
    echo "== $title: $*" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
        echo "   failed; the last lines of the log:"
        tail -n 20 "$log" | sed 's/^/   | /'
        echo "   the whole log: $log"
        exit 1
    fi
}

stage "Installing what is missing" bash scripts/install-deps.sh
stage "Configuring the build" cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTORVANES_TESTS=OFF
stage "Building maxhost and Torvanes.dlo" cmake --build build/release
echo "== Running the demonstration (build log: $log)"
bash examples/run_demo.sh build/release/host/maxhost build/release/demo
echo "The manager window, opened offscreen at the end of step 4, is pictured in"
echo "build/release/demo/manager.png (its widgets are listed in manager.png.structure.txt)."
