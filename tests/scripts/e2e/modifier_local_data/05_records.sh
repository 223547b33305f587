# The dump of the reopened reference lists both modifiers' records, each of the plain modifier
# kind and marked Modified.
count=$(grep -A5 "Type: RefAnimMod$" 04_reopen.out | grep -c "Overridden State: Modified")
[ "$count" -ge 2 ] || { echo "modified modifier records in the dump: $count"; exit 1; }
