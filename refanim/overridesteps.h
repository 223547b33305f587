#pragma once
// The steps of the base record's override that put a kept animatable back into the reloaded
// place, one per kind of parent. Each answers how the override goes on.

#include "refanim/RefAnim.h"

enum class OverrideStep {
    Finish,  // done: the record takes the resolved numbers
    End,     // done, the record unchanged
    Generic, // the generic step decides (copy a controller of the same kind)
};

// What the override found for the record: the reloaded animatable, its parent, its
// sub-animatable index (path index - 1) and the tab-parameter index of an item level.
struct OverridePlace {
    Animatable* found;
    Animatable* parent;
    int subIndex;
    int tabIndex;
};

// Whether anim answers the controller interface, and whether it is a controller with
// sub-controllers.
bool IsController(Animatable* anim);
bool IsContainerController(Animatable* anim);

// A parent that is a first-generation parameter block.
OverrideStep OverrideInBlock1(RefAnim& record, const OverridePlace& place);
// A parent that is a second-generation parameter block.
OverrideStep OverrideInBlock2(RefAnim& record, const OverridePlace& place);
// Any other parent.
OverrideStep OverrideInParent(RefAnim& record, const OverridePlace& place);
// The record's own controller takes the place of the reloaded one, of another kind but of the
// same superclass, where the parent holds it as a reference that may be handed over and takes
// a controller there; answers whether it did.
bool KeepOwnController(RefAnim& record, const OverridePlace& place);
