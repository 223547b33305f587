# The user is told once that the angle set on the Bend the file took out was not applied.
set -eu
test "$(grep -c "has no modifier Bend on Low any more: its local changes were not applied" 04_reload.out)" -eq 1
