# The marks the shot's edits left: the changed text's record Modified, the plain one's not.
set -eu
test "$(grep -A6 'Type: RefAnimTextPlus$' 02_shot.out | grep -c 'Overridden State: Modified')" -eq 1
test "$(grep -A6 'Type: RefAnimTextPlus$' 02_shot.out | grep -c 'Overridden State: None')" -eq 1
