# Each missing file was named as the user gave it.
grep -q "Torvanes: the file asset.max could not be merged" 08_open_without_files.out
grep -q "Torvanes: the file props.max could not be merged" 08_open_without_files.out
mv asset.keep asset.max
mv props.keep props.max
