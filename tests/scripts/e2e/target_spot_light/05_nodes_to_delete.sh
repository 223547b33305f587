# Deleting the target put its name on the reference's list of nodes to delete; the light's
# later changes left it there (the first and the last dump of the shot's step).
set -eu
lists=$(grep -A1 "^NodesToDelete:" 02_shot.out)
echo "$lists"
first=$(echo "$lists" | sed -n 2p)
last=$(echo "$lists" | tail -n 1)
case $first in SpotTarget*) ;; *) exit 1 ;; esac
case $last in SpotTarget*) ;; *) exit 1 ;; esac
