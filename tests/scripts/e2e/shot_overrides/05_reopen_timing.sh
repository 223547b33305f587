# The unload and the reload printed their timing lines too.
for line in "QZ Collect Time: " "QZ Delete Time: " "QZ Total Unloading Time: " "QZ Merge Time: "; do
    grep -q "^$line[0-9.]*\$" 05_reopen.out || { echo "no line $line"; exit 1; }
done
