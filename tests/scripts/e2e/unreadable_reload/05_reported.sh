# Each unreadable file was reported once, by the name the shot gives it.
n=$(grep -c '^Torvanes: the file street.max could not be merged$' 04_reload_unreadable.out)
[ "$n" = 4 ] || { echo "$n reports, not 4"; cat 04_reload_unreadable.out; exit 1; }
# A file the user may not read (a privileged user reads every file: nothing to show then).
if [ "$(id -u)" != 0 ]; then chmod 000 street.max && : >locked.flag; fi
