# The reset reloaded the reference once for each time it was listed.
loads=$(grep -c "^QZ Merge Time: " 03_reset_listed_twice.out)
[ "$loads" = 2 ] || { echo "reloaded $loads times"; exit 1; }
