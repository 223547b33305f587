// Node-record operations still answered by the record base or by nothing; each moves to the
// file of its own kind (collect, apply, modifier stack, reset and clone) as it is built.

#include "records/RefModifier.h"
#include "records/RefNode.h"
#include "sdk/inode.h"
#include "sdk/layer.h"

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
void RefNode::CollectModifiers() {}
void RefNode::OverrideModifiers() {}
void RefNode::CollectDependentRefNodes(Object*, INode*, Tab<RefNode*>&) {}
void RefNode::DropOSRefMods() {}
void RefNode::ResetModifierRecords() {}
void RefNode::CopyRefModContext(RefModifier*, ModContext*) {}

// The capture routines, appliers and modifier monitors that the notifications call: the
// simplest reading of each until the collect, apply and modifier code takes their place.
int ModifierOverrideActive = 0;

void RefNode::StoreWireColor() {
    if (INode* node = GetNode()) WireColor = node->GetWireColor();
}
void RefNode::StoreHidden() {
    if (INode* node = GetNode())
        DisplayFlags = static_cast<USHORT>((DisplayFlags & ~0x1) | (node->IsHidden() ? 0x1 : 0));
}
void RefNode::StoreFrozen() {
    if (INode* node = GetNode())
        DisplayFlags = static_cast<USHORT>((DisplayFlags & ~0x2) | (node->IsFrozen() ? 0x2 : 0));
}
void RefNode::StoreDisplayProps() {
    INode* node = GetNode();
    if (!node) return;
    DisplayFlags = static_cast<USHORT>((DisplayFlags & 0x3) | (node->GetBoxMode() ? 0x4 : 0) |
                                       (node->HasXRayMtl() ? 0x8 : 0));
    DisplayByte1 = static_cast<BYTE>(node->GetVertexColorType());
    DisplayByte2 = static_cast<BYTE>(node->GetVertexColorMapChannel());
}
void RefNode::StoreDisplayLayerBit() {}
void RefNode::StoreRenderProps() {
    if (INode* node = GetNode()) RenderFlags = node->Renderable() ? 0x1 : 0;
}
void RefNode::StoreRenderLayerBits() {}
void RefNode::StoreBoneProps() {
    if (INode* node = GetNode()) BoneFlags = node->GetBoneNodeOnOff() ? 0x1 : 0;
}
void RefNode::StoreLayerRef() {
    if (INode* node = GetNode())
        ReplaceReference(FirstOwnRef() + 2 + Children.Count(), node->GetLayer());
}
void RefNode::RecordBaseObject() {}
void RefNode::ApplyOverrideParent() {
    INode* node = GetNode();
    if (!node) return;
    if (!Parent) {
        node->Detach(0, FALSE);
        return;
    }
    INode* parent = Parent->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(Parent) : nullptr;
    if (!parent) {
        auto* record = dynamic_cast<RefBase*>(Parent);
        ReferenceTarget* target = record ? record->GetTarget() : nullptr;
        parent =
            target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target) : nullptr;
    }
    if (parent) parent->AttachChild(node, FALSE);
}
void RefNode::CheckOSStackStructure() {}
void RefNode::OnModifierStackChanged() {}
void RefNode::RecordModToggles(Tab<RefModifier*>&, int) {}
void RefNode::RecordModRename(Tab<RefModifier*>&, int) {}
