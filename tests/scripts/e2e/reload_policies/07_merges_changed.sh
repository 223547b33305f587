# Three files were merged on open (alpha, beta, delta), then gamma by hand.
n=$(grep -c '^QZ Merge Time: ' 06_reopen_changed.out)
[ "$n" = 4 ] || { echo "merged $n files, not 4"; exit 1; }
