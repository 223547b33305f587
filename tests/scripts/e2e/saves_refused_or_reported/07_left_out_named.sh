out=06_merged_save.out
grep -q 'Torvanes: the merged scene .*merged.max lacks the content of references that are not loaded:' $out || { cat $out; exit 1; }
for ref in 'mid (mid.max)' 'other (other.max)' 'missing (missing.max)'; do
    grep -qx "$ref" $out || { echo "no line for $ref"; cat $out; exit 1; }
done
if grep -qx 'street (street.max)' $out; then echo "the loaded reference named"; exit 1; fi
