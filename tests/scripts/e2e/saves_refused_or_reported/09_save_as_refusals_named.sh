out=08_reference_save_as.out
for text in 'shot.max: that is the open scene.s file.' 'mid.max: that is the file of the reference mid.' \
    'inner.max: that is a file nested in the reference mid.'; do
    grep -q "^Torvanes: the reference street was not saved as .*$text\$" $out || { echo "no: $text"; cat $out; exit 1; }
done
