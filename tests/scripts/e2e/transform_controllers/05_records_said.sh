# The records' states as the helper prints them after the reopen: the PRS record of the box with
# the key unmarked, the Euler record of the turned box and the constraint record Modified.
set -eu
# The "Overridden State" line of the first record of type $2 under the node record of $1.
state() {
    awk -v node="$1" -v type="Type: $2" '
        /RefNode: / { inNode = index($0, "RefNode: " node " ") > 0; found = 0 }
        inNode && $0 == type { found = 1 }
        inNode && found && /^Overridden State:/ { print; exit }' 04_reopen.out
}
prs=$(state Keyed RefAnimPRS)
euler=$(state Turned RefAnimEuler)
constraint=$(state Held RefAnimConstraint)
echo "PRS: $prs / Euler: $euler / constraint: $constraint"
[ "$prs" = "Overridden State: None." ]
case $euler in *Modified*) ;; *) exit 1 ;; esac
case $constraint in *Modified*) ;; *) exit 1 ;; esac
