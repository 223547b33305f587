# Each failure was shown once, naming the load, the merge and the step.
out=03_merge_fails.out
n=$(grep -c 'Reference Error' $out)
[ "$n" = 2 ] || { echo "$n error dialogs, not 2"; cat $out; exit 1; }
for text in "Error Loading Reference" "Merged Nodes: 0" "Error Merging File" "Unknown Error Merging File" \
    "LastOperation: "; do
    grep -q "$text" $out || { echo "no \"$text\""; cat $out; exit 1; }
done
