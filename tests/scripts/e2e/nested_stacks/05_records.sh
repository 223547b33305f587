# The nested derived objects' records: Modified by the shot's renames and switches, each
# describing its operand's two modifiers ("NumMods: 2"), and still Modified after the reopen.
set -eu
grep -A14 "Type: RefAnimDerivObj" 02_shot.out >shot_records.txt
test "$(grep -c "Overridden State: Modified" shot_records.txt)" -eq 2
test "$(grep -c "^NumMods: 2" shot_records.txt)" -eq 2
grep -q "^ModNames: Lower2A, Lower1A, " shot_records.txt
test "$(grep -A12 "Type: RefAnimDerivObj" 04_reopen.out | grep -c "Overridden State: Modified")" -eq 2
