#!/usr/bin/env bash
# Instruction counts of the reference load and reload against the host's bare merge of the same
# 1,000-node file, under callgrind: unlike CPU times, they do not move with the machine's load.
# Only the timed work of each case is counted (the functions MeasuredMerge, MeasuredLoad and
# MeasuredReload of bench/reference_bench.cpp), per call.
#
#   bench/instructions.sh [benchmark build folder] [mixed [units...]]   (default: build/bench)
#
# Needs the benchmark build (Release, TORVANES_BENCH=ON) and valgrind; installs nothing. The last
# line it prints is
#   instructions at 1000 nodes: load X.XXx reload Y.YYx
# With "mixed" it counts the mixed scene of bench/mixed_scene_bench.cpp instead, at 5, 20, 80
# and 160 units of 57 nodes (or the sizes given after "mixed"), and prints for each size the
# instructions per unit, the ratios and the idle point after a reload (MeasuredIdle) per unit:
#   instructions at U units: merge M/unit load L/unit reload R/unit; load X.XXx reload Y.YYx; idle I/unit
set -euo pipefail

build=${1:-build/bench}
scene=${2:-reference}
shift $(($# < 2 ? $# : 2))
sizes=${*:-5 20 80 160}
bench="$build/bench/reference_bench"
[[ "$scene" == mixed ]] && bench="$build/bench/mixed_scene_bench"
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

# Instructions per call of the measured function of one case at one size.
count() {
    local case=$1 marker=$2 size=${3:-1000}
    valgrind --tool=callgrind --callgrind-out-file="$work/$case.out" \
        --collect-atstart=no --toggle-collect="*$marker*" \
        "$bench" --benchmark_filter="^$case/$size(/iterations:[0-9]+)?\$" --benchmark_min_time=0.01 \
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

if [[ "$scene" == mixed ]]; then
    for units in $sizes; do
        merge=$(count MixedBareMerge MeasuredMerge "$units")
        load=$(count MixedLoad MeasuredLoad "$units")
        reload=$(count MixedReload MeasuredReload "$units")
        idle=$(count MixedReloadIdle MeasuredIdle "$units")
        awk -v u="$units" -v m="$merge" -v l="$load" -v r="$reload" -v i="$idle" 'BEGIN {
            printf "instructions at %d units: merge %.1fM/unit load %.1fM/unit reload %.1fM/unit;",
                u, m / u / 1e6, l / u / 1e6, r / u / 1e6
            printf " load %.2fx reload %.2fx; idle %.2fM/unit\n", l / m, r / m, i / u / 1e6 }'
    done
    exit 0
fi

merge=$(count ReferenceBareMerge MeasuredMerge)
load=$(count ReferenceLoad MeasuredLoad)
reload=$(count ReferenceReload MeasuredReload)
printf 'bare merge: %d instructions per call\n' "$merge"
printf 'load:       %d instructions per call\n' "$load"
printf 'reload:     %d instructions per call\n' "$reload"
awk -v m="$merge" -v l="$load" -v r="$reload" \
    'BEGIN { printf "instructions at 1000 nodes: load %.2fx reload %.2fx\n", l / m, r / m }'
