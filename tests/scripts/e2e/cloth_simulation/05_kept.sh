# The reloaded reference and its copy keep the released bits; after the reset the first holds
# records of the file's modifiers again (the cloth on top of the file's two).
reloaded=$(sed -n '/^reloaded:/,/^copy:/p' 04_reopen.out)
copy=$(sed -n '/^copy:/,/^reset:/p' 04_reopen.out)
reset=$(sed -n '/^reset:/,$p' 04_reopen.out)
echo "$reloaded" | grep -q "Overridden Flags: 524289" || { echo "released bits lost at the reload"; exit 1; }
echo "$copy" | grep -q "Overridden Flags: 524289" || { echo "the copy lost the released bits"; exit 1; }
echo "$reset" | grep -q "Name: Sim, Index: 2, State: 0" || { echo "no cloth record after the reset"; exit 1; }
echo "$reset" | grep -q "Name: Base, Index: 1, State: 0" || { echo "no record of the file's renamed Bend"; exit 1; }
