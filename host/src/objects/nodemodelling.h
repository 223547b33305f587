#pragma once
// Modelling edits of a node's pipeline and pivot, as the host's tools make them: collapsing the
// modifier stack (whole or from a position down) into an editable object, converting to an
// editable mesh or poly, resetting the transform into an XForm modifier, and moving the pivot
// without moving the object or the node's children. Each is undoable while holding (the
// caller's step takes the changes).

#include "sdk/inode.h"

namespace host::ui {

enum class EditableKind { Mesh, Poly };

// The number of world-space modifiers at the top of the node's stack.
int NumWorldSpaceModifiers(INode* node);
// Collapses the object-space modifiers from position `from` of the whole stack (0 = top, as
// the modifier panel counts) down to the base object into one editable object; those above
// stay. The result is an editable poly when the base object is one or an Edit_Poly modifier is
// collapsed, a spline shape for shapes (an editable mesh when an Extrude or Lathe is among the
// collapsed), else an editable mesh. Nothing to collapse leaves the node as it is (true).
// False when from is a world-space position or outside the stack, or the node's object is no
// geometry or shape.
bool CollapseStack(INode* node, int from = 0);
// Collapses every object-space modifier and replaces the base object with an editable mesh or
// poly, also when there are no modifiers. False for objects that are no geometry or shape.
bool ConvertTo(INode* node, EditableKind kind);
// Moves the node's pivot to a world position: the object and the children keep their world
// placement (the object offset takes the difference).
void MovePivot(INode* node, const Point3& worldPivot);
// The pivot to the centre of the object's bounding box.
void CenterPivot(INode* node);
// The node's rotation and scale reset to the world's (the position stays); an XForm modifier
// goes on top of the object-space stack. Children keep their world placement.
bool ResetXForm(INode* node);

} // namespace host::ui
