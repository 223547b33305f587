#pragma once
// What a pre-save leaves for its post-save: the content taken from nodes, the stand-in nodes,
// the links changed for the save, the holder node under the hidden external-reference entry,
// and whether the save is merged. Shared by the two save handlers only.

#include <vector>

#include "core/RefHolder.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/tab.h"
#include "sdk/timer.h"

namespace scenesave {

// A node's own content while it holds placeholders.
struct NodeWithData {
    INode* Node = nullptr;
    Control* Controller = nullptr;
    Object* ObjectRef = nullptr;
    Mtl* Material = nullptr;
};

// A node whose dependents were handed to an auxiliary node for the save.
struct NodeWithAuxNode {
    INode* Node = nullptr;
    INode* AuxNode = nullptr;
};

// A link changed for the save: the child goes back under its own parent.
struct NodeToRelink {
    INode* Child = nullptr;
    INode* OwnParent = nullptr;
    INode* TempParent = nullptr;
};

// The children of a parent that loses some for the save, in their order (by handle: the
// auxiliary nodes among them are gone by then): a node attached again comes last, so the order
// is put back afterwards.
struct ChildOrder {
    INode* Parent = nullptr;
    Tab<ULONG> Children;
};

struct SaveState {
    Tab<NodeWithData> NodesWithData;
    Tab<NodeWithAuxNode> NodesWithAuxNode;
    Tab<NodeToRelink> NodesToRelink;
    std::vector<ChildOrder> ChildOrders;
    INode* HolderNode = nullptr;
    RefHolder* SaveHolder = nullptr;
    int SavedMerged = 0;
    // 1 from the pre-save that made the hidden entry until the post-save that removes it.
    int EntryMade = 0;
    // 1 from a pre-save that went past its first checks until the post-save.
    int PreSaveBegun = 0;
    // The host's save-required flag as the pre-save found it, before the handlers changed the
    // scene: a save that writes no scene file puts it back.
    BOOL SaveRequiredBefore = FALSE;
    host::PerformanceTimer SaveTimer;
};

SaveState& State();
// Reloads every helper whose viewport and render proxy choices differ (the render flag tells
// which choice loads).
void ReloadProxySwaps();

} // namespace scenesave
