# The reload named the node whose key on the removed layer went, once for each of its layer's
# tracks; the first load named none.
set -eu
if grep -q "cannot keep" 02_shot.out; then exit 1; fi
grep "cannot keep" 03_reload_removed.out
test "$(grep -c "Torvanes: the reference asset cannot keep the local animation of the track Transform/Layers/.* on RigRArm1: the file no longer has the track there" 03_reload_removed.out)" -eq 5
test "$(grep -c "cannot keep" 03_reload_removed.out)" -eq 5
