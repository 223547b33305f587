# The load named the node whose parent it could not take.
grep -q "Torvanes: Top stays where it was, not linked below Base at this load: Base is now linked below it" 05_reopen_changed.out
