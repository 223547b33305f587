# Each refused reload named the nested file.
n=$(grep -c '^Torvanes: the file prop.max could not be merged$' 03_prop_away.out)
[ "$n" = 2 ] || { echo "$n reports, not 2"; cat 03_prop_away.out; exit 1; }
