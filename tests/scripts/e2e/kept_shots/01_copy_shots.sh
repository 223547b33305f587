# The kept shots and their files into the work folder; "t7A_written.max" keeps "t7A.max" as the
# shots found it.
set -eu
cp "$(dirname "$0")/../../../data/shots/"*.max .
cp t7A.max t7A_written.max
