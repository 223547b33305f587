// Handing a node record over to another owner: the host's clone (when the helper that holds the
// record is cloned) and the node table that the helper's dismiss and duplicate gather.
//
// A clone carries the record's overrides, not its scene bookkeeping: the recorded children,
// exclusion lists, selection sets and the object with local dependents belong to the scene the
// original lives in. Tracked modifiers belong to the referenced content, so only locally added
// ones are cloned.

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/opstate.h"
#include "core/transfer.h"
#include "records/RefNode.h"
#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"

namespace {

// Runs once every clone of the operation exists: the clone's parent becomes the clone of the
// source's parent record, or that record itself when it was not cloned.
class PostPatchParent : public PostPatchProc {
public:
    PostPatchParent(RefNode* clone, ReferenceTarget* parent) : clone_(clone), parent_(parent) {}
    int Proc(RemapDir& remap) override {
        ReferenceTarget* parentClone = remap.FindMapping(parent_);
        clone_->ReplaceReference(clone_->FirstOwnRef() + 1, parentClone ? parentClone : parent_);
        return TRUE;
    }

private:
    RefNode* clone_;
    ReferenceTarget* parent_;
};

// The copy of a modifier entry without its modifier; null for an empty entry.
RefModifier* CopyEntry(RefNode* copy, const RefModifier* source) {
    if (!source) return nullptr;
    auto* entry = new RefModifier;
    entry->State = source->State;
    entry->Name = source->Name;
    entry->Index = source->Index;
    entry->Toggles = source->Toggles;
    copy->CopyRefModContext(entry, source->Context.get());
    return entry;
}

template <class T> void CopyChangeList(const Tab<T*>& from, Tab<T*>& to) {
    for (int i = 0; i < from.Count(); ++i) {
        T* entry = from[i] ? new T(*from[i]) : nullptr;
        to.Append(1, &entry);
    }
}

// The hidden and frozen bits of DisplayFlags.
constexpr USHORT kHiddenFrozenBits = 0x3;

} // namespace

RefTargetHandle RefNode::Clone(RemapDir& remap) {
    auto* copy = new RefNode(TRUE);
    BaseClone(this, copy, remap);
    const int base = copy->FirstOwnRef();

    copy->NodeLoaded = NodeLoaded;
    copy->NodeName = NodeName;
    copy->NodeOrdinal = NodeOrdinal;
    copy->HeldAtWorldPlace = HeldAtWorldPlace;
    copy->WorldAtCollect = WorldAtCollect;
    copy->HasWorldAtCollect = HasWorldAtCollect;
    copy->WorldAtCollectTime = WorldAtCollectTime;
    copy->HasWorldAtCollectTime = HasWorldAtCollectTime;
    copy->ChildWorldsAtCollect = ChildWorldsAtCollect;
    copy->FileStack = FileStack;
    copy->FileStackFormerNames = FileStackFormerNames;
    copy->FileParentName = FileParentName;
    copy->FilePlace = FilePlace;
    copy->FileColor = FileColor;
    copy->FileMarkOfDroppedNested = FileMarkOfDroppedNested;
    copy->OverriddenFlags = OverriddenFlags;
    copy->LocalName = LocalName;
    copy->GroupFlags = GroupFlags;
    copy->WireColor = WireColor;
    // The transform locks and the hidden and frozen states go with the clone: its overrides
    // name them, and a duplicate must not unlock, unhide or unfreeze its node.
    copy->TMLockFlags = TMLockFlags;
    copy->DisplayFlags = static_cast<USHORT>(DisplayFlags & kHiddenFrozenBits);
    if (OverriddenFlags & OvrObjOffset) {
        copy->ObjOffsetPos = ObjOffsetPos;
        copy->ObjOffsetRot = ObjOffsetRot;
        copy->ObjOffsetScale = ObjOffsetScale;
    }
    if (OverriddenFlags & OvrSkinPose) {
        copy->SkinPosePos = SkinPosePos;
        copy->SkinPoseRot = SkinPoseRot;
        copy->SkinPoseScale = SkinPoseScale;
    }
    if (OverriddenFlags & OvrDisplayProps) {
        copy->DisplayFlags = DisplayFlags;
        copy->DisplayByte1 = DisplayByte1;
        copy->DisplayByte2 = DisplayByte2;
    }
    if (OverriddenFlags & OvrRenderProps) {
        copy->RenderFlags = RenderFlags;
        for (int i = 0; i < 5; ++i)
            copy->RenderValues[i] = RenderValues[i];
        for (int i = 0; i < 9; ++i)
            copy->RenderFloats[i] = RenderFloats[i];
    }
    if (OverriddenFlags & OvrUserProps) copy->UserProps = UserProps;
    if (OverriddenFlags & OvrBoneProps) {
        copy->BoneFlags = BoneFlags;
        copy->BoneByte1 = BoneByte1;
        copy->BoneByte2 = BoneByte2;
    }

    // Material: a reference while it is the local one, else the baseline value.
    if ((OverriddenFlags & OvrMaterial) && OverriddenMaterial) {
        copy->ReplaceReference(base, OverriddenMaterial);
    } else if (!(OverriddenFlags & OvrMaterial)) {
        copy->OverriddenMaterial = OverriddenMaterial;
        copy->OverriddenMaterialHandle = OverriddenMaterialHandle;
    }
    // The clone has no children, so its layer is own reference 2.
    if (Layer) copy->ReplaceReference(base + 2, Layer);

    if (Parent) {
        if (Parent->SuperClassID() == SCLASS_NODE) {
            copy->ReplaceReference(base + 1, Parent);
        } else if (ReferenceTarget* parentClone = remap.FindMapping(Parent)) {
            copy->ReplaceReference(base + 1, parentClone);
        } else {
            remap.AddPostPatchProc(new PostPatchParent(copy, Parent), true);
        }
    }

    // Modifier entries: the lists first, so that the references below land in their slots.
    for (int i = 0; i < WSRefMods.Count(); ++i) {
        RefModifier* entry = CopyEntry(copy, WSRefMods[i]);
        copy->WSRefMods.Append(1, &entry);
    }
    for (int i = 0; i < OSRefMods.Count(); ++i) {
        RefModifier* entry = CopyEntry(copy, OSRefMods[i]);
        copy->OSRefMods.Append(1, &entry);
    }
    const int firstWS = base + 3;
    for (int i = 0; i < WSRefMods.Count(); ++i) {
        const RefModifier* source = WSRefMods[i];
        if (source && source->State == RefModAdded && source->Mod)
            copy->ReplaceReference(firstWS + i, remap.CloneRef(source->Mod));
    }
    const int firstOS = firstWS + copy->WSRefMods.Count();
    for (int i = 0; i < OSRefMods.Count(); ++i) {
        const RefModifier* source = OSRefMods[i];
        if (source && source->State == RefModAdded && source->Mod)
            copy->ReplaceReference(firstOS + i, remap.CloneRef(source->Mod));
    }
    CopyChangeList(DeletedMods, copy->DeletedMods);
    CopyChangeList(RenamedMods, copy->RenamedMods);
    CopyChangeList(ToggledMods, copy->ToggledMods);
    copy->WSModCount = WSModCount;
    copy->OSModCount = OSModCount;

    if ((OverriddenFlags & OvrLocalDependents) && Target) copy->ReplaceReference(0, Target);
    return copy;
}

void RefNode::ApplyNodeTable(Tab<INode*>& nodes) {
    INode* node = GetNode();
    if (!(OverriddenFlags & OvrLocalDependents) || !node) {
        RefBase::ApplyNodeTable(nodes);
        return;
    }
    INode* entry = node;
    Control* tm = node->GetTMController();
    if (GetOperationState() == OpDuplicate && tm && !tm->IsLeaf()) {
        // What local items depend on is cloned as a substitute that holds only the transform;
        // RestoreState gives the dependents back to the node.
        Interface* ip = GetCOREInterface();
        INode* substitute = ip->CreateObjectNode(new EmptyBaseObject(), node->GetName());
        substitute->SetTMController(new EmptyController(node->GetNodeTM(0)));
        SwappedNode = node;
        TransferDependents(node, substitute, 0);
        entry = substitute;
    }
    bool listed = false;
    for (int i = 0; i < nodes.Count() && !listed; ++i)
        listed = nodes[i] == entry;
    if (!listed) nodes.Append(1, &entry);
    RefBase::ApplyNodeTable(nodes);
}
