# The user is told of the changes waiting for the Bend's name at the load after the rename, and
# of those given up once the new Bend holds the name: at that reload and at the reopen of the
# shot saved before it. The file giving the name back leaves nothing to tell.
set -eu
for box in Angled Named Switched Deleted; do
    line="has no modifier Bend on $box any more: its local changes were not applied"
    test "$(grep -c "$line" 02_shot.out)" -eq 2
    test "$(grep -c "$line" 03_reopen.out)" -eq 1
done
test "$(grep -c "not applied" 04_name_back.out)" -eq 0
