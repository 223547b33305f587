#pragma once
// Questions about host animatables that the classifier and the path view ask on behalf of the
// type-specific records.

#include "sdk/animatable.h"

// Whether the animatable answers the CAT control interface through the host's interface query.
BOOL IsCATControl(Animatable* anim);

// 1 when parameter 7 of the animatable's parameter block 0 has at least 2 items and the last
// one (its string at time 0) is null; else 0 (also without a block).
BOOL HasEmptyLastTabItem(Animatable* anim);
