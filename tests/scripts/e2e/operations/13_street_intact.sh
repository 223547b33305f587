# The source file is untouched, and no other file was written.
cksum street.max | cmp -s - street.sum || { echo "street.max changed"; exit 1; }
[ ! -e street_empty.max ] || { echo "street_empty.max written"; exit 1; }
