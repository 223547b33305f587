# The overwrite that kept the nested reference said nothing of flattening it.
if grep -q 'nested references' 09_links_below_nested.out; then cat 09_links_below_nested.out; exit 1; fi
