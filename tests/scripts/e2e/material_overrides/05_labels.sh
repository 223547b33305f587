# The material record's debug text lists exactly the settings the user changed.
grep -q "Mtl overrides: backlight, id, activeMtlBase, $" 04_reopen.out || {
    grep "Mtl overrides" 04_reopen.out
    exit 1
}
