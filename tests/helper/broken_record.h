#pragma once
// A node record that fails where a test asks: in its collect (an unload, a pre-save), when it
// puts its state back (a post-save) or when it hands over its nodes (a dismiss). It stands for
// any record whose work throws, so that the operations' error paths can be shown.

#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "sdk/wstr.h"

namespace helpertest {

class BrokenRecord : public RefNode {
public:
    BrokenRecord(INode* node, TorvanesHelper* owner) : RefNode(node, owner) {}

    void Collect() override {
        if (failCollect) throw MAXException(L"broken record");
        RefNode::Collect();
    }
    void RestoreState() override {
        RefNode::RestoreState();
        if (failRestore) throw MAXException(L"broken record");
    }
    void ApplyNodeTable(Tab<INode*>& nodes) override {
        if (failNodeTable) throw MAXException(L"broken record");
        RefNode::ApplyNodeTable(nodes);
    }

    bool failCollect = false;
    bool failRestore = false;
    bool failNodeTable = false;
};

// Gives node a BrokenRecord in a new slot of owner. The slot is made through AddRefNode for
// spare, a node of no interest whose own record the broken one replaces.
inline BrokenRecord* AddBrokenRecord(TorvanesHelper* owner, INode* node, INode* spare) {
    owner->AddRefNode(spare);
    auto* record = new BrokenRecord(node, owner);
    owner->ReplaceReference(owner->NodeRefIndex(owner->NumRefNodes() - 1), record);
    return record;
}

} // namespace helpertest
