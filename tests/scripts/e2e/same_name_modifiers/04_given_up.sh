# The plain reload said nothing; the reload after the change, and the reopen of the shot saved
# before it, tell the user that the changes to StackGone's and StackSame's top Bends were given
# up.
set -eu
for out in 02_shot.out 03_reopen.out; do
    test "$(grep -c "has no modifier Bend on StackGone any more: its local changes were not applied" $out)" -eq 1
    test "$(grep -c "cannot tell the modifiers Bend on StackSame apart any more: the local changes to one of them were not applied" $out)" -eq 1
    test "$(grep -c "not applied" $out)" -eq 2
done
