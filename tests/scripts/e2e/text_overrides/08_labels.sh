# The text record lists exactly the settings the user changed.
grep -q "Overridden Params: text, fontName, italic, alignment, RWMS, $" 07_reopen_font.out || {
    grep "Overridden Params" 07_reopen_font.out
    exit 1
}
