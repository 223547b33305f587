# The reload that found the top Bends gone told the user of the switch and the rename given up
# (not of the deletion: the file deleted that Bend too); nothing else was said.
set -eu
test "$(grep -c "has no modifier Bend on Switched any more: its local changes were not applied" 02_shot.out)" -eq 1
test "$(grep -c "has no modifier Bend on Renamed any more: its local changes were not applied" 02_shot.out)" -eq 1
test "$(grep -c "not applied" 02_shot.out)" -eq 2
test "$(grep -c "not applied" 03_reopen.out)" -eq 0
