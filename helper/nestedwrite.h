#pragma once
// A reference's content written to a file (Overwrite, Save As) with the references nested in
// it kept as references: the nodes a nested reference brought are left out and a helper that
// references its file is written in their place, so that the written file takes the nested
// file's later changes. A nested reference whose content carries changes that a fresh reference
// would not bring back (the holding file's or the user's overrides, deleted nodes, links between
// its nodes and the others), or whose file has gone since the load, is written as plain nodes
// instead, and the user is told so before anything is written. A node is a nested reference's
// only when its load brought that node (by the node's ordinal among the merged nodes of its
// name), never for its name alone: the holding file may have nodes of the same names.

#include "helper/nestedrefs.h"
#include "sdk/inode.h"
#include "sdk/wstr.h"

#include <unordered_set>
#include <utility>
#include <vector>

class TorvanesHelper;

struct NestedWritePlan {
    // Written as references.
    std::vector<const NestedReference*> Kept;
    // Beside each kept one, its file as found now (else as found at the load).
    std::vector<WStr> KeptFound;
    // Written as plain nodes.
    std::vector<const NestedReference*> Flattened;
    // Those of them whose file has gone since the load (a subset of Flattened).
    std::vector<const NestedReference*> Gone;
    // The nodes the kept references bring, left out of the written nodes.
    std::unordered_set<INode*> KeptNodes;
    // The nodes the flattened ones brought, each with its reference: written as plain nodes.
    std::vector<std::pair<INode*, const NestedReference*>> FlattenedNodes;
};

NestedWritePlan PlanNestedWrite(TorvanesHelper* helper);
// What the user is told before the helper's content is written with nested references as plain
// nodes; "" when every nested reference stays a reference.
WStr FlattenedNestedNotice(TorvanesHelper* helper);

// The helper nodes of the kept references for a file written at target: made before the write,
// taken out again (without touching the undo list, any loaded reference or the shot's
// unsaved-changes flag) when it goes. They are no references of the scene
// (TorvanesHelper::IsMadeForWrite).
class NestedHelpersForWrite {
public:
    NestedHelpersForWrite(const NestedWritePlan& plan, const WStr& target);
    ~NestedHelpersForWrite();
    NestedHelpersForWrite(const NestedHelpersForWrite&) = delete;
    NestedHelpersForWrite& operator=(const NestedHelpersForWrite&) = delete;
    const std::vector<INode*>& Nodes() const { return nodes_; }

private:
    std::vector<INode*> nodes_;
    BOOL saveRequired_ = FALSE;
};
