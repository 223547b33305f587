#pragma once
// Points a record at an animatable below a root, as a load stores the record's paths: the path
// names and numbers of the walk from root down to target (depth first, a few levels).

#include "refanim/RefAnim.h"

namespace typestest {

// False (and the record untouched) when target is not within four levels below root.
bool PointAt(RefAnim* r, Animatable* root, Animatable* target);

} // namespace typestest
