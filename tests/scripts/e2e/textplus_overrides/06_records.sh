# The marks the shot's edits left: the changed texts' records Modified (the Title's parameter,
# the Sign's element of the shot's own), the plain one's not.
set -eu
test "$(grep -A6 'Type: RefAnimTextPlus$' 02_shot.out | grep -c 'Overridden State: Modified')" -eq 2
test "$(grep -A6 'Type: RefAnimTextPlus$' 02_shot.out | grep -c 'Overridden State: None')" -eq 1
