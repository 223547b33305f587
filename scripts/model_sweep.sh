#!/usr/bin/env bash
# Runs a model-based random test over many seeds, a few at a time, and prints each failing seed
# with its replay line and its first differences, then the failing seeds grouped by what first
# differed.
#
#   scripts/model_sweep.sh [--seeds N] [--first S] [--steps K] [--jobs P] [--build DIR]
#                          [--ci] [--refs] [--groups G,...] [--work DIR]
#                          [-- more options of the test]
#
#   --seeds N   how many seeds (100), from --first S (1)
#   --steps K   steps per seed (300; 70 with --refs)
#   --jobs P    seeds run at once (2)
#   --build DIR the build that holds the test and maxhost (build/plain)
#   --ci        leave out what CI's run leaves out (tests/CMakeLists.txt); by default nothing is
#   --refs      the reference-level model (refmodel_test) in place of the record-level one
#   --groups G  each seed once in each of these groups of families, in place of every family
#               at once: as --families takes them (rigs, alike, stacks, materials, scene,
#               extras, plugins, locals, or a family's name), or "ci" for CI's groups (MODEL_GROUPS)
#   --work DIR  where the seeds' work folders and outputs go (a new temporary folder)
# The exit status is 1 when a seed fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=100 first=1 steps="" jobs=2 build=build/plain ci=0 refs=0 work="" groups=""
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seeds) seeds=$2; shift 2 ;;
    --first) first=$2; shift 2 ;;
    --steps) steps=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --ci) ci=1; shift ;;
    --refs) refs=1; shift ;;
    --groups) groups=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done

# CI's options, as tests/CMakeLists.txt sets them: `set(<NAME> a b c)` on one line.
cmake_list() {
    sed -n "s/^set($1\( \(.*\)\)\{0,1\})\$/\2/p" tests/CMakeLists.txt | tr ' ' ','
}
options=()
if [ "$refs" = 1 ]; then
    test_program=$build/tests/refmodel_test
    steps=${steps:-70}
    if [ "$ci" = 1 ]; then
        without=$(cmake_list REFMODEL_WITHOUT)
        [ -n "$without" ] && options+=(--without "$without")
    fi
else
    test_program=$build/tests/model_test
    steps=${steps:-300}
    if [ "$ci" = 1 ]; then
        skip=$(cmake_list MODEL_SKIP)
        not_undoable=$(cmake_list MODEL_NOT_UNDOABLE)
        without=$(cmake_list MODEL_WITHOUT)
        [ -n "$skip" ] && options+=(--skip "$skip")
        [ -n "$not_undoable" ] && options+=(--not-undoable "$not_undoable")
        [ -n "$without" ] && options+=(--without "$without")
    fi
fi
options+=("${extra[@]}")
for program in "$test_program" "$build/host/maxhost"; do
    [ -x "$program" ] || { echo "model_sweep: $program is not built" >&2; exit 2; }
done
[ -n "$work" ] || work=$(mktemp -d "${TMPDIR:-/tmp}/model_sweep.XXXXXX")
mkdir -p "$work"
rm -f "$work/failed" "$work/causes"
work=$(cd "$work" && pwd)

[ "$groups" = ci ] && groups=$(cmake_list MODEL_GROUPS)
[ -z "$groups" ] || [ "$refs" = 0 ] || { echo "model_sweep: --groups is for the record-level test" >&2; exit 2; }

echo "model_sweep: seeds $first..$((first + seeds - 1)), $steps steps, $jobs at once," \
    "options: ${options[*]:-(nothing left out)}${groups:+, groups $groups}; outputs in $work"
# Each seed (of each group) in its own work folder; its output (with the replay line of a
# failure) in seedN.out, or seedN.GROUP.out.
export test_program maxhost=$build/host/maxhost plugins=$build/plugins steps work
runs=$(for seed in $(seq "$first" $((first + seeds - 1))); do
    if [ -z "$groups" ]; then echo "$seed"; else
        for group in $(echo "$groups" | tr ',' ' '); do echo "$seed.$group"; done
    fi
done)
echo "$runs" | xargs -P "$jobs" -I{} sh -c '
    run=$1; shift
    seed=${run%%.*} group=${run#*.}
    [ "$group" = "$run" ] || set -- "$@" --families "$group"
    "$test_program" --maxhost "$maxhost" --plugins "$plugins" --work "$work/s$run" \
        --seed "$seed" --steps "$steps" "$@" >"$work/seed$run.out" 2>&1 ||
        echo "$run" >>"$work/failed"
    rm -rf "$work/s$run" "$work/s$run.out"' sh {} "${options[@]}"

total=$(echo "$runs" | wc -l)
[ -f "$work/failed" ] || { echo "model_sweep: all $total runs as the user expects"; exit 0; }
failed=$(sort -t. -k1,1n -k2 "$work/failed")
: >"$work/causes"
for run in $failed; do
    out=$work/seed$run.out
    echo
    echo "seed $run: $(grep -m1 '^replay:' "$out" || echo "no replay line; see $out")"
    first_diff=$(sed -n '/^difference:/,/^[a-z]/{/^  /p}' "$out" | head -3)
    [ -n "$first_diff" ] || first_diff=$(grep -m3 'model_test\|refmodel_test' "$out" || true)
    echo "${first_diff:-  (see $out)}"
    # The cause: the test's own line, else what first differed without the values.
    cause=$(sed -n 's/^cause: //p' "$out" | head -1)
    [ -n "$cause" ] || cause=$(echo "$first_diff" | head -1 | sed 's/^ *//; s/: expected.*//')
    printf '%s\t%s\n' "$cause" "$run" >>"$work/causes"
done
echo
echo "model_sweep: $(echo "$failed" | wc -l) of $total runs fail; by cause:"
sort -t "$(printf '\t')" -k1,1 -k2,2n "$work/causes" | awk -F '\t' '
    $1 != last { if (NR > 1) print ""; printf "  %s:", $1; last = $1 }
    { printf " %s", $2 }
    END { print "" }'
exit 1
