#!/usr/bin/env bash
# Installs what is missing, builds the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang), runs it, then fuzzes the scene-file reader for 30 seconds.
# Last, the same tests (the GoogleTest programs, the script tests and the end-to-end workflows)
# are built and run once more in a plain Release build with the default compiler: there freed
# memory is handed out again at once and the optimiser works on the code, so a test that leans
# on what the sanitizers happen to do fails here. The benchmarks are built there too, to show they
# still compile, but not run (speed is measured only in an optimised build, see
# docs/benchmarks.md). docs/ci.md says where the time of a run goes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Line tables are all the sanitizers' reports need; full debug information only slows the build.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DTORVANES_SANITIZE=ON -DTORVANES_FUZZ=ON -DTORVANES_WERROR=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only
cmake --build build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/test && ctest --output-on-failure -j "$(nproc)")
if [ -x build/test/tests/fuzz/scene_reader_fuzz ]; then
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
    cp tests/fuzz/corpus/* "$corpus"/ 2>/dev/null || true
    build/test/tests/fuzz/scene_reader_fuzz -max_total_time=30 -rss_limit_mb=2048 "$corpus"
fi
# -O2: the optimiser at work as in a release, at less build time than CMake's default -O3.
cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVANES_WERROR=ON \
    -DTORVANES_BENCH=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
cmake --build build/plain
(cd build/plain && ctest --output-on-failure -j "$(nproc)")
