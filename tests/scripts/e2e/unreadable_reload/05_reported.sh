# Each unreadable file was reported once, by the name the shot gives it; the one that was not
# there, as not found.
n=$(grep -c '^Torvanes: the file street.max could not be merged$' 04_reload_unreadable.out)
[ "$n" = 3 ] || { echo "$n reports, not 3"; cat 04_reload_unreadable.out; exit 1; }
n=$(grep -c '^Torvanes: the file street.max could not be merged: not found$' 04_reload_unreadable.out)
[ "$n" = 1 ] || { echo "$n reports of a missing file, not 1"; cat 04_reload_unreadable.out; exit 1; }
# A file the user may not read: the host's platform lets no user read it, a privileged one
# included.
chmod 000 street.max
