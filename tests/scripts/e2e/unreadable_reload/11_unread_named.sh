# Each merged save named the reference whose content it lacks.
n=$(grep -c '^street (street.max)$' 10_unread_at_reopen.out)
[ "$n" = 2 ] || { echo "$n mentions, not 2"; cat 10_unread_at_reopen.out; exit 1; }
