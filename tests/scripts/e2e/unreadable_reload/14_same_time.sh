# A damaged copy that keeps the time of the file the shot last read, as `cp -p`, a restore or a
# sync tool leaves it; the good file kept aside.
set -e
cp -p street.max street_good.max
head -c 3000 /dev/zero | tr '\0' 'x' >garbage_same_time.max
touch -r street.max garbage_same_time.max
cp -p garbage_same_time.max street.max
