# The user is told that the angle set on the Bend the file took out was not applied.
set -eu
grep -q "has no modifier Bend on Low any more: its local changes were not applied" 04_reload.out
