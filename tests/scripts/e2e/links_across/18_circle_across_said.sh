# The crane's recorded parent was refused at each load that closed the circle with it, the arm's
# at the reopens that loaded xa last; no load refused both.
grep -q "Torvanes: Crane keeps its place: its recorded parent Arm is now linked below it" 17_reopen_circle_across.out
grep -q "Torvanes: Arm keeps its place: its recorded parent Hook is now linked below it" 17_reopen_circle_across.out
test "$(grep -c "keeps its place" 17_reopen_circle_across.out)" -eq 7
