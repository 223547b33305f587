# The plain reload said nothing; the reload after the change, and the reopen of the shot saved
# before it, tell the user that the weight of RigSame's item was given up.
set -eu
for out in 02_shot.out 03_reopen.out; do
    test "$(grep -c "cannot tell the list items .* on RigSame apart any more: the local changes to one of them were not applied" $out)" -eq 1
    test "$(grep -c "not applied" $out)" -eq 1
done
