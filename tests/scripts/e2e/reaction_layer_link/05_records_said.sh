# The records' states: after the driver moved (echoes only) the reaction record unmarked; after
# the reopen the reaction, layer and link records Modified.
set -eu
# The "Overridden State" line of the first record of type $2 under the node record of $1, in the
# output $3 (04_reopen.out when not given).
state() {
    awk -v node="$1" -v type="Type: $2" '
        /RefNode: / { inNode = index($0, "RefNode: " node " ") > 0; found = 0 }
        inNode && $0 == type { found = 1 }
        inNode && found && /^Overridden State:/ { print; exit }' "${3:-04_reopen.out}"
}
echoed=$(state Follower RefAnimReaction 02_shot.out)
echo "after the echoes: $echoed"
[ "$echoed" = "Overridden State: None." ]
reaction=$(state Follower RefAnimReaction)
layer=$(state Layered RefAnimLayerCtrl)
link=$(state Linked RefAnimLinkCtrl)
echo "reaction: $reaction / layer: $layer / link: $link"
for s in "$reaction" "$layer" "$link"; do
    case $s in *Modified*) ;; *) exit 1 ;; esac
done
