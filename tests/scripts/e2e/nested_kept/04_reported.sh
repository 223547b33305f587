# Each refused reload named the nested file, as not found.
n=$(grep -c '^Torvanes: the file prop.max could not be merged: not found$' 03_prop_away.out)
[ "$n" = 2 ] || { echo "$n reports, not 2"; cat 03_prop_away.out; exit 1; }
