#pragma once
// The local name that material and map records keep for their item.

#include "core/opstate.h"
#include "refanim/RefAnim.h"

// Takes the item's name after a name change: a new name the user gave (not an undo or a redo)
// marks the record Renamed, with undo.
inline void FollowLocalName(RefAnim& record, WStr& name, const WStr& current) {
    const bool renamed = !IsUndoingOrRedoing() && !(current == name);
    name = current;
    if (renamed && !record.TestOverriddenFlag(REFANIM_RENAMED))
        record.SetOverriddenFlag(REFANIM_RENAMED, TRUE, TRUE);
}
