# Each refusal named the reference whose file is missing.
out=10_save_over_missing_reference.out
grep -q '^Torvanes: the scene was not saved as .*away.max: that is the file of the reference away, ' $out ||
    { echo "no refusal for away.max"; cat $out; exit 1; }
grep -q '^Torvanes: the scene was not saved as .*/lib/far.max: that is the file of the reference far, ' $out ||
    { echo "no refusal for far.max"; cat $out; exit 1; }
grep -q '^Torvanes: the reference street was not saved as away.max: that is the file of the reference away.$' $out ||
    { echo "no Save As refusal"; cat $out; exit 1; }
