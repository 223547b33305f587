# Each write told the user, before writing, that M.max is not found and its content is written
# as plain nodes.
out=02_write_without_nested_file.out
line='^Torvanes: C: The nested files M.max are not found: the file takes their content as plain nodes and no longer references them.$'
n=$(grep -c "$line" $out)
[ "$n" = 2 ] || { echo "$n notices, not 2"; cat $out; exit 1; }
# The first notice comes after the Save As began and before the Overwrite.
sed -n '/^-- save as$/,/^-- overwrite$/p' $out | grep -q "$line" || { cat $out; exit 1; }
