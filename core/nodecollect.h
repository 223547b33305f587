#pragma once
// Node collections over the scene hierarchy.

#include "sdk/inode.h"
#include "sdk/tab.h"

// Every descendant of node (not node itself), once, in depth-first pre-order: each child in the
// host's child order, followed by its own descendants.
INodeTab CollectDescendants(INode* node);
// Every scene node whose own object reference (not followed through modifiers) is a reference
// helper, in descendant order of the scene root.
INodeTab GetTorvaneNodes();
// Removes the entries that are no longer in the scene (no longer descendants of the root).
void PruneNodeTab(INodeTab* nodes);
