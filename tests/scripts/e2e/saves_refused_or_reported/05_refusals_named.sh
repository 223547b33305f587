# Each refusal named the reference and the file, in the listener and in a message; the host's
# failed save gave its reason.
out=04_save_over_reference.out
n=$(grep -c '^message box "Torvanes"' $out)
[ "$n" = 3 ] || { echo "$n messages, not 3"; cat $out; exit 1; }
for target in 'street.max' '\./street.max'; do
    grep -q "^Torvanes: the scene was not saved as .*/$target: that is the file of the reference street, whose content the save would replace.$" $out ||
        { echo "no refusal for $target"; cat $out; exit 1; }
done
grep -q '^Torvanes: the scene was not saved as .*/inner.max: that is a file nested in the reference mid, ' $out ||
    { echo "no refusal for inner.max"; cat $out; exit 1; }
grep -q 'Cannot save scene file ".*street.max": the file cannot be written: ' $out || { cat $out; exit 1; }
