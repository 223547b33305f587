# The plain reload said nothing; the reload after the change, and the reopen of the shot saved
# before it, tell the user that the change to StackGone's top Bend was given up.
set -eu
test "$(grep -c "has no modifier Bend on StackGone any more: its local changes were not applied" 02_shot.out)" -eq 1
test "$(grep -c "were not applied" 02_shot.out)" -eq 1
test "$(grep -c "has no modifier Bend on StackGone any more" 03_reopen.out)" -eq 1
