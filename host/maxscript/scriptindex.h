#pragma once
// The host's conversion of a script's 1-based index: every call that takes an index from a
// script (published functions' index arguments, the stand-in's own calls) converts it here.

#include "maxscript/value.h"

namespace maxscript {

// The 0-based index of a 1-based one (the value converted as an Integer); the smallest integer
// has none: "index out of range: <value>".
int ToIndex(const Value& v);

} // namespace maxscript
