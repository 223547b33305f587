out=05_overwrite_changed_nested.out
grep -q '^Torvanes: mid: The nested references inner.max carry changes that a reference would not keep: the file takes their content as plain nodes and no longer references them.$' $out ||
    { cat $out; exit 1; }
# The quiet overwrite of step 2 said nothing of the kind.
if grep -q 'nested references' 02_overwrite.out; then cat 02_overwrite.out; exit 1; fi
