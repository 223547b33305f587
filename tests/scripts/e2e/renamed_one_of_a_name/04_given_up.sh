# The plain reload said nothing; the reload after the change, and the reopen of the shot saved
# before it, tell the user of the changes given up on each stack's lower Bend and on each
# list's renamed item; the reopen of the shot saved after the change and the reloads after
# those say nothing more.
set -eu
test "$(grep -c "not applied" 02_shot.out)" -eq 6
test "$(grep -c "not applied" 03_reopen.out)" -eq 6
for out in 02_shot.out 03_reopen.out; do
    for stack in StackVal StackNamed StackDel; do
        test "$(grep -c "has no modifier Bend on $stack any more: its local changes were not applied" $out)" -eq 1
    done
    for rig in RigVal RigNamed RigDel; do
        test "$(grep -c "has no list item .* of the track .* on $rig any more: its local changes were not applied" $out)" -eq 1
    done
done
