#!/usr/bin/env bash
# Instruction counts of the reference load and reload against the host's bare merge of the same
# 1,000-node file, under callgrind: unlike CPU times, they do not move with the machine's load.
# Only the timed work of each case is counted (the functions MeasuredMerge, MeasuredLoad and
# MeasuredReload of bench/reference_bench.cpp), per call.
#
#   bench/instructions.sh [benchmark build folder] [mixed [units...] | many]   (default: build/bench)
#
# Needs the benchmark build (Release, TORVANES_BENCH=ON) and valgrind; installs nothing. The last
# line it prints is
#   instructions at 1000 nodes: load X.XXx reload Y.YYx
# With "mixed" it counts the mixed scene of bench/mixed_scene_bench.cpp instead, at 5, 20, 80
# and 160 units of 57 nodes (or the sizes given after "mixed"), and prints for each size the
# instructions per unit, the ratios and the idle point after a reload (MeasuredIdle) per unit:
#   instructions at U units: merge M/unit load L/unit reload R/unit; load X.XXx reload Y.YYx; idle I/unit
# With "many" it counts the shot of many references of bench/many_references_bench.cpp at 10,
# 30, 100 and 300 references (MeasuredHostMerge and the other Measured* functions there), and
# prints for each size the instructions per reference of every case (the reload of one per
# call), the reload of all and the open against the host's merge, and at the end the growth of
# the cost per reference:
#   refs R: host merge M, host save S, host open O, add A, save V, open P, reload all L,
#     reload one N (per call), reload all with the manager Q (M instructions per reference)
#   refs R: reload all X.XXx and open Y.YYx the host's merge; the manager open Z.ZZx closed
#   growth 10 to 100: open X.XXx reload all Y.YYx
#   growth 10 to 300: add X.XXx save ... open ... reload all ... reload one ...
# Set MANY_SIZES (e.g. "10 100") to count fewer sizes.
set -euo pipefail

build=${1:-build/bench}
scene=${2:-reference}
shift $(($# < 2 ? $# : 2))
sizes=${*:-5 20 80 160}
bench="$build/bench/reference_bench"
[[ "$scene" == mixed ]] && bench="$build/bench/mixed_scene_bench"
[[ "$scene" == many ]] && bench="$build/bench/many_references_bench"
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

if [[ "$scene" == many ]]; then
    declare -A per
    sizes=${MANY_SIZES:-10 30 100 300}
    cases="HostMerge:MeasuredHostMerge HostSave:MeasuredHostSave HostOpen:MeasuredHostOpen
        Add:MeasuredAdd Save:MeasuredSave Open:MeasuredOpen ReloadAll:MeasuredReloadAll
        ReloadOne:MeasuredReloadOne ReloadAllManagerOpen:MeasuredReloadAll"
    for refs in $sizes; do
        for entry in $cases; do
            name=${entry%%:*}
            total=$(count "ManyRefs$name" "${entry#*:}" "$refs")
            # The reload of one counts per call, every other case per reference.
            [[ "$name" == ReloadOne ]] && per[$name/$refs]=$total ||
                per[$name/$refs]=$((total / refs))
        done
        awk -v r="$refs" -v m="${per[HostMerge/$refs]}" -v hs="${per[HostSave/$refs]}" \
            -v ho="${per[HostOpen/$refs]}" -v a="${per[Add/$refs]}" -v s="${per[Save/$refs]}" \
            -v o="${per[Open/$refs]}" -v l="${per[ReloadAll/$refs]}" \
            -v n="${per[ReloadOne/$refs]}" -v q="${per[ReloadAllManagerOpen/$refs]}" 'BEGIN {
            printf "refs %d: host merge %.2f, host save %.2f, host open %.2f, add %.2f, save %.2f,",
                r, m / 1e6, hs / 1e6, ho / 1e6, a / 1e6, s / 1e6
            printf " open %.2f, reload all %.2f, reload one %.2f (per call), reload all with the",
                o / 1e6, l / 1e6, n / 1e6
            printf " manager %.2f (M instructions per reference)\n", q / 1e6
            printf "refs %d: reload all %.2fx and open %.2fx the host'"'"'s merge;", r, l / m, o / m
            printf " the manager open %.2fx closed\n", q / l }'
    done
    growth() {
        local from=$1 to=$2 line="growth $1 to $2:" name
        shift 2
        [[ -n "${per[HostMerge/$from]:-}" && -n "${per[HostMerge/$to]:-}" ]] || return 0
        for name in "$@"; do
            line+=$(awk -v n="$name" -v a="${per[$name/$from]}" -v b="${per[$name/$to]}" \
                'BEGIN { printf " %s %.2fx", n, b / a }')
        done
        echo "$line"
    }
    growth 10 100 HostMerge Open ReloadAll
    growth 10 300 HostMerge HostSave HostOpen Add Save Open ReloadAll ReloadOne
    exit 0
fi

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
