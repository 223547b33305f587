# Every change found its item: nothing was given up.
set -eu
for out in 02_shot.out 03_reopen.out; do
    test "$(grep -c "not applied" $out)" -eq 0
done
