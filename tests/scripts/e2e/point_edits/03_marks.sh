# Which records the shot's edits marked: the editing modifier's and the poly's (after its
# geometry edit, not after its selection edit); never the selection-only modifier's.
selected=$(sed -n '/^selected:/,/^edited:/p' 02_shot.out)
edited=$(sed -n '/^edited:/,$p' 02_shot.out)
poly_before=$(echo "$selected" | grep -A6 "Type: RefAnimPointObj" | grep "Overridden State" | head -1)
poly_after=$(echo "$edited" | grep -A6 "Type: RefAnimPointObj" | grep "Overridden State" | head -1)
mods_after=$(echo "$edited" | grep -A6 "Type: RefAnimPointMod" | grep -c "Overridden State: Modified")
case $poly_before in *Modified*) echo "a selection edit marked the poly"; exit 1;; esac
case $poly_after in *Modified*) ;; *) echo "the poly's geometry edit was not marked"; exit 1;; esac
[ "$mods_after" -eq 1 ] || { echo "marked point-edit modifier records: $mods_after"; exit 1; }
