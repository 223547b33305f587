# Each load named the nodes whose recorded parents it refused.
grep -q "Torvanes: CycA keeps its place: its recorded parent CycB is now linked below it" 11_reopen_cycle.out
grep -q "Torvanes: CycC keeps its place: its recorded parent CycD is now linked below it" 11_reopen_cycle.out
