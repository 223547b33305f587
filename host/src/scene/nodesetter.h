#pragma once
// The one way a node's stored property changes: compare, record for undo, announce.

#include "src/scene/lambdarestore.h"
#include "src/scene/scenenode.h"
#include "src/scene/scenestate.h"

namespace host {

template <class T>
void SceneNode::SetStored(T& field, T value, RefMessage message, PartID part,
                          const wchar_t* label) {
    if (field == value) return;
    SetUndoable(
        this, field, value,
        [this, &field, message, part](const T& v) {
            field = v;
            if (message) NotifyDependents(FOREVER, part, message);
            if (inScene_) SceneState::Get().Changed();
        },
        label);
}

} // namespace host
