#!/bin/sh
# Runs the steps of one end-to-end workflow on one shared work folder, in name order, each in
# a fresh maxhost process, where a user would have restarted the host:
#   NN_name.ms       a MAXScript step; NN_name.answers beside it answers its dialogs (without
#                    one, a dialog nobody expects fails the step); its output is kept in the
#                    work folder as NN_name.out for later steps to read
#   NN_name.sh       a shell step run in the work folder: what happens to files outside the
#                    host (a file moved away, cut short, overwritten), or a check of an output
# usage: run_steps.sh MAXHOST PLUGIN_DIR WORK_DIR STEPS_DIR
set -eu
# Steps run in the byte order of their names, whatever the locale.
export LC_ALL=C
# The steps run inside the work folder: every path is made absolute first.
abs() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s/%s\n' "$PWD" "$1" ;; esac; }
maxhost=$(abs "$1")
plugins=$(abs "$2")
work=$(abs "$3")
steps=$(abs "$4")
if [ ! -d "$steps" ] || [ -z "$(ls "$steps")" ]; then
    echo "run_steps: no steps in $steps" >&2
    exit 2
fi

# The first run makes (or empties) the work folder; the later ones start in it.
"$maxhost" --plugins "$plugins" --fresh-work "$work" </dev/null >/dev/null
cd "$work"
printf 'unanswered fail\n' >no_dialogs.answers

for step in "$steps"/*; do
    name=$(basename "$step")
    case $name in
    *.ms)
        stem=${name%.ms}
        answers=$work/no_dialogs.answers
        if [ -f "$steps/$stem.answers" ]; then answers=$steps/$stem.answers; fi
        echo "== $stem"
        if ! "$maxhost" --plugins "$plugins" --ini "$work/3dsmax.ini" --answers "$answers" \
            "$step" >"$stem.out" 2>&1; then
            cat "$stem.out"
            echo "== $stem failed"
            exit 1
        fi
        cat "$stem.out"
        ;;
    *.sh)
        echo "== ${name%.sh}"
        if ! sh "$step"; then
            echo "== ${name%.sh} failed"
            exit 1
        fi
        ;;
    esac
done
echo "== all steps passed"
