# The load and the save printed their timing lines.
for line in "QZ Merge Time: " "QZ Initialization Time: " "QZ Collect Time: " "QZ PreSave Time: " \
    "QZ Save Time: " "QZ PostSave Time: "; do
    grep -q "^$line[0-9.]*\$" 02_reference_and_override.out || { echo "no line $line"; exit 1; }
done
