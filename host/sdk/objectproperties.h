#pragma once
// The Object Properties dialog of the host's user interface, as one call: the edit it makes
// on a set of nodes and the notifications that tell the rest of the host about it.

#include <functional>

#include "sdk/inode.h"
#include "sdk/tab.h"

namespace host::ui {

// Runs edit on every node of nodes (in order), inside one undo step labelled undoLabel (none
// when null: the caller's step, if any, takes the changes). Afterwards each of
// NOTIFY_DISPLAY_PROPERTIES_CHANGED, NOTIFY_RENDER_PROPERTIES_CHANGED,
// NOTIFY_USER_PROPERTIES_CHANGED and NOTIFY_BONE_PROPERTIES_CHANGED is broadcast once, with
// &nodes as the call parameter, when the edit changed a property of that group on any of the
// nodes: display (the display properties, see-through, by-layer display, never degrade),
// render (the render properties, visibility, motion blur, the global-illumination properties
// and the render, motion and illumination by-layer switches), user (the user-defined text),
// bone (the bone properties). Nothing is broadcast for a group the edit left unchanged.
void SetObjectProperties(INodeTab& nodes, const std::function<void(INode*)>& edit,
                         const wchar_t* undoLabel = L"Object Properties");

} // namespace host::ui
