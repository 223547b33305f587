# The load named the node whose parent it could not take.
grep -q "Torvanes: Top keeps its place: its recorded parent Base is now linked below it" 05_reopen_changed.out
