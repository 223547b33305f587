# The shot's reload placed everything and said nothing; the reopen and the reload of the
# changed file each name the reference, the node and the old names whose changes wait.
set -eu
if grep -q "were not applied" 02_shot.out; then exit 1; fi
grep "were not applied" 04_reopen.out
test "$(grep -c "the reference asset has no modifier Curve3 on Wall any more: its local changes were not applied" 04_reopen.out)" -eq 2
test "$(grep -c "the reference asset has no material Plank4 any more: its local changes were not applied" 04_reopen.out)" -eq 2
test "$(grep -c "were not applied" 04_reopen.out)" -eq 4
