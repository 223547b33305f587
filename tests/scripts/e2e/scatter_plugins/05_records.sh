# The marks the shot's edits left: each record class once unmarked and once Modified.
set -eu
for type in RefAnimForest RefAnimRailClone; do
    test "$(grep -A8 "Type: $type\$" 02_shot.out | grep -c "Overridden State: Modified")" -eq 1
    test "$(grep -A8 "Type: $type\$" 02_shot.out | grep -c "Overridden State: None")" -eq 1
done
