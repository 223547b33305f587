#!/usr/bin/env bash
# Instruction counts of the reference load and reload against the host's bare merge of the same
# 1,000-node file, under callgrind: unlike CPU times, they do not move with the machine's load.
# Only the timed work of each case is counted (the functions MeasuredMerge, MeasuredLoad and
# MeasuredReload of bench/reference_bench.cpp), per call.
#
#   bench/instructions.sh [benchmark build folder]     (default: build/bench)
#
# Needs the benchmark build (Release, TORVANES_BENCH=ON) and valgrind; installs nothing. The last
# line it prints is
#   instructions at 1000 nodes: load X.XXx reload Y.YYx
set -euo pipefail

build=${1:-build/bench}
bench="$build/bench/reference_bench"
if [[ ! -x "$bench" ]]; then
    echo "no benchmark program at $bench (build the benchmarks first)" >&2
    exit 2
fi
if ! command -v valgrind >/dev/null; then
    echo "valgrind is needed and not installed" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# Instructions per call of the measured function of one case.
count() {
    local case=$1 marker=$2
    valgrind --tool=callgrind --callgrind-out-file="$work/$case.out" \
        --collect-atstart=no --toggle-collect="*$marker*" \
        "$bench" --benchmark_filter="^$case/1000\$" --benchmark_min_time=0.01 \
        --benchmark_out="$work/$case.json" --benchmark_out_format=json \
        >"$work/$case.log" 2>&1 || {
        echo "callgrind run of $case failed:" >&2
        tail -n 20 "$work/$case.log" >&2
        exit 1
    }
    local total iterations
    total=$(sed -n 's/^summary: \([0-9]*\).*/\1/p; s/^totals: \([0-9]*\).*/\1/p' \
        "$work/$case.out" | head -n 1)
    iterations=$(sed -n 's/.*"iterations": \([0-9]*\).*/\1/p' "$work/$case.json" | head -n 1)
    if [[ -z "$total" || -z "$iterations" || "$iterations" -eq 0 ]]; then
        echo "no count for $case" >&2
        exit 1
    fi
    echo $((total / iterations))
}

merge=$(count ReferenceBareMerge MeasuredMerge)
load=$(count ReferenceLoad MeasuredLoad)
reload=$(count ReferenceReload MeasuredReload)
printf 'bare merge: %d instructions per call\n' "$merge"
printf 'load:       %d instructions per call\n' "$load"
printf 'reload:     %d instructions per call\n' "$reload"
awk -v m="$merge" -v l="$load" -v r="$reload" \
    'BEGIN { printf "instructions at 1000 nodes: load %.2fx reload %.2fx\n", l / m, r / m }'
