# The shot's own reload said nothing; the reopen over the changed file names EvC's Z and Src3's
# V once each.
set -eu
if grep -q "were not applied" 02_shot.out; then exit 1; fi
test "$(grep -c "the reference asset has no action Z on EvC any more: its local changes were not applied" 04_reopen.out)" -eq 1
test "$(grep -c "the reference asset has no event V on Src3 any more: its local changes were not applied" 04_reopen.out)" -eq 1
test "$(grep -c "were not applied" 04_reopen.out)" -eq 2
