#pragma once
// Node collections over the scene hierarchy.

#include "sdk/inode.h"
#include "sdk/tab.h"

// Every descendant of node (not node itself), once, in depth-first pre-order: each child in the
// host's child order, followed by its own descendants.
INodeTab CollectDescendants(INode* node);
// The nodes of the list that are in the scene (descendants of the scene's root node), each once,
// in the order CollectDescendants of the root lists them. The cost follows the list, the depth
// of its nodes and the children of their parents, not the size of the scene.
INodeTab OrderAsInScene(const INodeTab& nodes);
// Every scene node whose own object reference (not followed through modifiers) is a reference
// helper, in descendant order of the scene root.
INodeTab GetTorvaneNodes();
// Removes the entries that are no longer in the scene (no longer descendants of the root).
void PruneNodeTab(INodeTab* nodes);
