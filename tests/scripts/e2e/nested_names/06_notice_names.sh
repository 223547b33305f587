# The notice names the nested files as a.max wrote them (a server's name keeps its server).
out=05_flattened_notice.out
for name in 'sub\base.max' 'C:\proj\lib\b.max' '\\server\share\lib\c.max'; do
    grep 'carry changes that a reference would not keep' $out | grep -qF "$name" ||
        { echo "not named: $name"; cat $out; exit 1; }
done
