# Two files were merged on that open: alpha (reload always) and delta (not held by the shot).
n=$(grep -c '^QZ Merge Time: ' 03_reopen_unchanged.out)
[ "$n" = 2 ] || { echo "merged $n files, not 2"; exit 1; }
