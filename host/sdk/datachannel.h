#pragma once
// The Data Channel modifier: a stack of operators, kept as a table of reference targets in its
// parameter block 0. A removed operator leaves its entry in place, empty, labelled "Deleted".

#include "sdk/maxtypes.h"

class Modifier;
class ReferenceTarget;

inline constexpr Class_ID DATA_CHANNEL_CLASS_ID{0xe11, 0};

enum : ParamID {
    DATA_CHANNEL_OPERATORS = 2, // table of reference targets
    DATA_CHANNEL_REMOVED = 3,   // table of ints: 1 for an entry whose operator was removed
};

namespace host {
// Empties entry i (0-based) and labels it "Deleted"; answers whether there was such an entry.
bool RemoveDataChannelOperator(Modifier* mod, int i);
// Entry i (0-based; i == count appends) holds target, no longer labelled "Deleted".
bool SetDataChannelOperator(Modifier* mod, int i, ReferenceTarget* target);
} // namespace host
