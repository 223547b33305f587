# The first save's reload said nothing; each load of the changed file (the reopen, the reload
# and the second reopen) names the reference, the node and the track whose keys wait, and only
# that one.
set -eu
if grep -q "cannot keep" 02_shot.out; then exit 1; fi
grep "cannot keep" 04_reopen.out
test "$(grep -c "Torvanes: the reference asset cannot keep the local animation of the track Transform/Rotation/Z Rotation on Turned: the file no longer has the track there" 04_reopen.out)" -eq 3
test "$(grep -c "cannot keep" 04_reopen.out)" -eq 3
