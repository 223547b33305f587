# The circle was refused once: the loads after the user moved the node refused nothing.
test "$(grep -c "not linked below" 19_refused_then_moved.out)" = 1
