# The records the shot's changes left: the look-at controller's own data only (Toggled), the
# box's and the scatter's object records unmarked (their blocks' records hold the values).
set -eu
grep -q "Type: RefAnimIndepRefs" 02_shot.out
grep -A8 "Type: RefAnimIndepRefs" 02_shot.out | grep -q "Overridden State: Toggled"
grep -A8 "Type: RefAnimIndepRefs" 04_reopen.out | grep -q "Overridden State: Toggled"
if grep -A8 "Type: RefAnimWithRefs" 02_shot.out | grep -q "Overridden State: Modified"; then
    echo "an object record was marked Modified"; exit 1
fi
grep -q "Type: RefAnimWithRefs" 02_shot.out
