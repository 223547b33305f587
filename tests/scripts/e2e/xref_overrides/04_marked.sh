# The globe's, the ball's and the crate's XRef records are Modified (the whole item is the local
# one); the bead's is not.
awk '/Type: RefAnimXRef/ {x = 1} x && /Overridden State:/ {print; x = 0}' 03_reopen.out >states.txt
[ "$(grep -c "Modified" states.txt)" = 3 ] && grep -q "None" states.txt || {
    cat states.txt
    exit 1
}
