# Each load that refused the link said so, and where T1 stands; no line says it keeps a place
# it did not keep.
test "$(grep -c "Torvanes: T1 stays where it was, not linked below T2 at this load: T2 is now linked below it" 26_refused_where_seen.out)" = 4
! grep -q "keeps its place" 26_refused_where_seen.out
