# The refused Save As named the set as the reference whose file it is; no write of M.max was
# refused.
out=02_overwrite_shared.out
grep -q '^Torvanes: the reference M[0-9]* was not saved as Set.max: that is the file of the reference Set.$' $out ||
    { cat $out; exit 1; }
if grep -q 'was not saved as .*M.max' $out 03_reopen.out; then cat $out 03_reopen.out; exit 1; fi
