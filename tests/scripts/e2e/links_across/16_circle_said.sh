# The load named each waiting node whose link it gave up, once.
test "$(grep -c "Torvanes: C1 keeps its place: its recorded parent A1 is now linked below it" 15_circle_on_return.out)" = 1
test "$(grep -c "Torvanes: U keeps its place: its recorded parent Stand is now linked below it" 15_circle_on_return.out)" = 1
test "$(grep -c "keeps its place" 15_circle_on_return.out)" = 2
