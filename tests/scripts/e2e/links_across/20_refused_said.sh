# The circle was refused once: the loads after the user moved the node refused nothing.
test "$(grep -c "keeps its place" 19_refused_then_moved.out)" = 1
