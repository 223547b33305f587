# Each circle was refused with one message naming the file that would close it.
for out in 05_circle_by_link.out 06_shot_circle.out 07_reopen_circle.out; do
    n=$(grep -c 'There is a circular scene dependency. The Torvane file .*d.max was not loaded.' $out)
    [ "$n" = 1 ] || { echo "$out: $n messages, not 1"; cat $out; exit 1; }
done
