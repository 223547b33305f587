#!/bin/sh
# Two maxhost sessions share one INI file and write their settings at the same time: neither
# write fails and every setting of both stays.
# usage: ini_two_sessions.sh MAXHOST PLUGIN_DIR WORK_DIR SCRIPT
set -u
maxhost=$1
plugins=$2
work=$3
script=$4
rm -rf "$work"
mkdir -p "$work"
"$maxhost" --plugins "$plugins" --fresh-work "$work/first" --ini "$work/shared.ini" "$script" \
    >"$work/first.out" 2>&1 &
first=$!
"$maxhost" --plugins "$plugins" --fresh-work "$work/second" --ini "$work/shared.ini" "$script" \
    >"$work/second.out" 2>&1 &
second=$!
status=0
wait $first || status=1
wait $second || status=1
cat "$work/first.out" "$work/second.out"
[ $status = 0 ] || { echo "a session failed"; exit 1; }
for section in first second; do
    n=$(sed -n "/^\[$section\]\$/,/^\[/p" "$work/shared.ini" | grep -c '^Key[0-9]*=')
    [ "$n" = 300 ] || { echo "section $section keeps $n of 300 settings"; exit 1; }
done
leftover=$(ls "$work" | grep -v -e '^shared\.ini$' -e '^shared\.ini\.lock$' -e '^first' -e '^second')
[ -z "$leftover" ] || { echo "left beside the INI file: $leftover"; exit 1; }
echo "both sessions kept every setting"
