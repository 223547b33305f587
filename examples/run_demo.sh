#!/usr/bin/env bash
# Runs the demonstration: six host sessions, each a separate maxhost process, on one work
# folder, as a user would restart the host between the asset artist's and the shot artist's
# work; between the last three the referenced file is moved away and back.
# Usage: run_demo.sh MAXHOST WORK_FOLDER
set -euo pipefail
maxhost=$(realpath "$1")
work=$2
examples=$(cd "$(dirname "$0")" && pwd)

# The first session makes (or empties) the work folder; the others open what it holds.
"$maxhost" --fresh-work "$work" "$examples/1_make_asset.ms"
cd "$work"
for step in 2_make_shot 3_change_asset 4_reopen_shot; do
    "$maxhost" --ini 3dsmax.ini "$examples/$step.ms"
done
mv city.max city.away
"$maxhost" --ini 3dsmax.ini "$examples/5_open_without_city.ms"
mv city.away city.max
"$maxhost" --ini 3dsmax.ini "$examples/6_city_back.ms"
