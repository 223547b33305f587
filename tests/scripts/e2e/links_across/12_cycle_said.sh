# Each load named the nodes whose recorded parents it refused, and where they stand.
grep -q "Torvanes: CycA stays where it was, not linked below CycB at this load: CycB is now linked below it" 11_reopen_cycle.out
grep -q "Torvanes: CycC stays where it was, not linked below CycD at this load: CycD is now linked below it" 11_reopen_cycle.out
