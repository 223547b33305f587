# The cut file was reported; now the referenced file holds garbage.
grep -q "could not be merged" 11_open_cut_short.out
printf 'TVHSCENE garbage that is no scene at all\n' >street.max
