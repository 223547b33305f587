#pragma once
// Numbered developer actions of the two script interfaces: dumps of host interfaces to the
// listener, timing measurements, record maintenance and small experiments on scenes with fixed
// node names ("Sphere001", "Bip001" and the like). Nothing else in the system uses them. An
// action whose node, interface or record is missing does nothing; an index without an action
// does nothing.

#include "sdk/fp.h"
#include "sdk/reference.h"

// The static interface's Action. With an interface, the interface is dumped and the index is
// not looked at.
void RunStaticAction(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3,
                     float value);
