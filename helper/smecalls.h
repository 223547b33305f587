#pragma once
// Calls into the host's node-based material editor by function id: its views, their nodes and
// the items the nodes show. A result of another type than the function promises counts as
// nothing (null, 0, no position).

#include "sdk/fp.h"
#include "sdk/point.h"

class ReferenceTarget;

int SmeNumViews(FPInterface* editor);
FPInterface* SmeGetView(FPInterface* editor, int index);
int SmeViewNumNodes(FPInterface* view);
FPInterface* SmeViewGetNode(FPInterface* view, int index);
// The view's node that shows item, or null.
FPInterface* SmeViewFindNode(FPInterface* view, ReferenceTarget* item);
// A new node of the view for item at pos, or null.
FPInterface* SmeViewCreateNode(FPInterface* view, ReferenceTarget* item, const Point2& pos);
void SmeViewClearSelection(FPInterface* view);
void SmeViewDeleteSelection(FPInterface* view);
// The item a node shows, or null.
ReferenceTarget* SmeNodeGetItem(FPInterface* node);
void SmeSelectNode(FPInterface* node);
// False when the node answers no position.
bool SmeGetNodePosition(FPInterface* node, Point2& pos);
void SmeSetNodePosition(FPInterface* node, float x, float y);
