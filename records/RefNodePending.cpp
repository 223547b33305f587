// Node-record operations still answered by the record base or by nothing; each moves to the
// file of its own kind (collect, apply, modifier stack, reset and clone) as it is built.

#include "records/RefModifier.h"
#include "records/RefNode.h"

void RefNode::Override() {
    RefBase::Override();
}
void RefNode::Update(ReferenceTarget* item) {
    RefBase::Update(item);
}
void RefNode::RestoreState() {}
void RefNode::Reset(DWORD mask) {
    RefBase::Reset(mask);
}
RefTargetHandle RefNode::Clone(RemapDir& remap) {
    auto* copy = new RefNode(TRUE);
    BaseClone(this, copy, remap);
    return copy;
}
void RefNode::ApplyNodeTable(Tab<INode*>& nodes) {
    RefBase::ApplyNodeTable(nodes);
}
void RefNode::UpdateLocalDependents() {}
void RefNode::StoreObjectCategory() {}
void RefNode::CompactChildren() {}
