# Each unreadable file was reported once, by the name the shot gives it.
n=$(grep -c '^Torvanes: the file street.max could not be merged$' 04_reload_unreadable.out)
[ "$n" = 4 ] || { echo "$n reports, not 4"; cat 04_reload_unreadable.out; exit 1; }
# A file the user may not read: the host's platform lets no user read it, a privileged one
# included.
chmod 000 street.max
