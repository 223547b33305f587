# After the simulation the sheet's record holds no object-space modifier records any more and
# carries the released and local-dependents bits (0x80001); before it held both.
before=$(sed -n '/^before:/,/^after:/p' 02_shot.out)
after=$(sed -n '/^after:/,$p' 02_shot.out)
echo "$before" | grep -q "Name: Sim, Index: 1" || { echo "no cloth record before"; exit 1; }
echo "$after" | grep -q "Overridden Flags: 524289" || { echo "no released bits after"; exit 1; }
if echo "$after" | grep -q "Name: Sim, Index"; then echo "the cloth record is still listed"; exit 1; fi
