# The states a file can be in when a reload meets it: garbage, cut short, empty (still being
# written).
set -e
head -c 3000 /dev/zero | tr '\0' 'x' >bad_garbage.max
size=$(wc -c <street_new.max)
head -c $((size / 2)) street_new.max >bad_cut.max
: >bad_empty.max
