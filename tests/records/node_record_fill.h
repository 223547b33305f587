#pragma once
// A node record with every field set to something other than its initial value, so that its
// saved data holds every chunk: all override bits, two children, modifier entries of every
// state (with and without a context, one empty slot), a change record of each kind (and a
// null one), three light and two effect exclusions and a repeated selection set. List entries
// are null references; the caller sets the record's helper (persisted, to write the modifier
// counts and the tracked entries in full).

#include "records/RefNode.h"

namespace recordstest {

void FillNode(RefNode* r);

} // namespace recordstest
