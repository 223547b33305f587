# The crane's recorded parent was refused at each load that closed the circle with it, the arm's
# at the reopens that loaded xa last; no load refused both.
grep -q "Torvanes: Crane stays where it was, not linked below Arm at this load: Arm is now linked below it" 17_reopen_circle_across.out
grep -q "Torvanes: Arm stays where it was, not linked below Hook at this load: Hook is now linked below it" 17_reopen_circle_across.out
test "$(grep -c "not linked below" 17_reopen_circle_across.out)" -eq 7
