grep -q "could not be merged" 13_open_garbage.out
mv street.keep street.max
