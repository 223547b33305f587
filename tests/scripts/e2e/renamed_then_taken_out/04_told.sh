# The user is told once of each change given up with the Bend the file took out; a deletion of
# it loses nothing.
set -eu
for box in Angled Named Switched; do
    test "$(grep -c "has no modifier Bend on $box any more: its local changes were not applied" 03_reopen.out)" -eq 1
done
test "$(grep -c "on Deleted any more" 03_reopen.out)" -eq 0
