// What a node record hears while its node is in the scene: the host's and the system's
// messages about the node and the record's other references, the scene's life-cycle
// notifications, renames and deleted named selection sets. Local edits become override bits
// and stored values; the system's own changes (an operation running) are told apart by the
// operation state.

#include <cmath>
#include <cstdint>

#include "core/codes.h"
#include "core/names.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "sdk/animatable.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/refmessages.h"
#include "sdk/superclasses.h"

namespace {

// Part values of the structure messages: nothing changed, and a change that comes later.
constexpr PartID kPartNothing = 0x20000000;
constexpr PartID kPartPending = NOTIFY_SUBANIM_STRUCTURE_CHANGE_PENDING;

// Floats compared as the stored words are: a NaN on either side is a difference.
bool FloatsDiffer(float a, float b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

// Undo of the user-defined text a record took from its node with an edit. The collect compares
// the node's text with the taken one while the override bit is clear: without this, the undo of
// the edit (which clears the bit) would leave the edited text taken, and the next collect would
// record the text from before the edit as an override that hides later changes of the file.
class UserPropsRestore : public RestoreObj {
public:
    explicit UserPropsRestore(RefNode* record)
        : record_(record), serial_(record->HostSerial()), undo_(record->UserProps) {}
    void Restore(int isUndo) override {
        if (!host::IsLive(record_, serial_)) return;
        if (isUndo) redo_ = record_->UserProps;
        record_->UserProps = undo_;
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) record_->UserProps = redo_;
    }
    int Size() override { return 24 + 2 * static_cast<int>(undo_.Length() + redo_.Length()); }
    WStr Description() override { return WStr(L"Recorded user properties"); }

private:
    RefNode* record_;
    std::uint64_t serial_;
    WStr undo_;
    WStr redo_;
};

int FindModifier(const Tab<RefModifier*>& list, ReferenceTarget* target) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->Mod && list[i]->Mod == target) return i;
    return -1;
}

// Undo of the user's link of a node that waited at its world place: undone, the node waits
// again (the host's undo puts back the recorded parent).
class HeldPlaceRestore : public RestoreObj {
public:
    explicit HeldPlaceRestore(RefNode* record)
        : record_(record), serial_(record->HostSerial()), undo_(record->HeldAtWorldPlace) {}
    void Restore(int isUndo) override {
        if (!host::IsLive(record_, serial_)) return;
        if (isUndo) redo_ = record_->HeldAtWorldPlace;
        record_->HeldAtWorldPlace = undo_;
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) record_->HeldAtWorldPlace = redo_;
    }
    int Size() override { return 24; }
    WStr Description() override { return WStr(L"Waiting place"); }

private:
    RefNode* record_;
    std::uint64_t serial_;
    BYTE undo_;
    BYTE redo_ = 0;
};

} // namespace

// ---- Reference messages ------------------------------------------------------------------------

RefResult RefNode::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                    RefMessage message, BOOL) {
    if (!NodeLoaded) {
        // A child waiting for the node that the user links elsewhere stays there, whether it
        // waits at its place in the world or at its place relative to the node (an older shot).
        const bool childrenWait =
            (HeldAtWorldPlace & kHeldChildren) || !ChildRelativeWaitTMs.empty();
        if (message == RefMsgNodeNotice && childrenWait && GetOperationState() == OpIdle &&
            !IsUndoingOrRedoing())
            DropChildLinkedElsewhere(hTarget);
        if (message == REFMSG_CHANGE && GetOperationState() == OpIdle && !IsUndoingOrRedoing())
            HoldChildrenWhereMoved(hTarget);
        return REF_STOP;
    }
    INode* node = GetNode();
    const bool fromNode = node && hTarget == node;
    const int state = GetOperationState();
    if (state != OpIdle) {
        // The parent's waiting children were linked back, in its load or when the operation
        // ended (the retry of what waited): the node follows.
        const bool reattached = Parent && hTarget == Parent &&
                                message == RefMsgChildrenReattached &&
                                (OverriddenFlags & OvrParent);
        if (reattached && state == OpBracketEnd) ApplyOverrideParent();
        if (state != OpLoad) return REF_STOP;
        if (fromNode) {
            if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
                RequestRebuildAtOperationEnd();
            } else if (message == REFMSG_TARGET_DELETED) {
                NotifyDependents(FOREVER, 0, RefMsgNodeDeletedDuringLoad, NOTIFY_ALL_SCLASSES,
                                 TRUE);
            }
        }
        if (reattached) ApplyOverrideParent();
        // What a modifier-stack override of another record causes is the user's all the same.
        if (!(ModifierOverrideActive == 1 && ModsOverrideDone)) return REF_STOP;
    } else if (IsUndoingOrRedoing()) {
        if (fromNode) OnUndoOrRedo(message, partID);
        return REF_STOP;
    }
    if (fromNode)
        OnNodeMessage(message, partID);
    else
        OnOtherMessage(hTarget, message, partID);
    return REF_STOP;
}

void RefNode::OnUndoOrRedo(RefMessage message, PartID partID) {
    // Undo and redo put the node's properties back; a property whose override stays keeps the
    // value the node now has, so that a reload brings back the value from before the edit.
    switch (message) {
    case REFMSG_SUBANIM_STRUCTURE_CHANGED:
        RefreshSubAnimTree();
        break;
    case REFMSG_NODE_WIRECOLOR_CHANGED:
        if (OverriddenFlags & OvrWireColor) StoreWireColor();
        break;
    case RefMsgForward199:
        if (OverriddenFlags & OvrDisplayProps) StoreDisplayProps();
        break;
    case REFMSG_NODE_DISPLAY_PROP_CHANGED:
        if ((partID & PART_DISPLAY_HIDDEN) && (OverriddenFlags & OvrHidden)) StoreHidden();
        if ((partID & PART_DISPLAY_FROZEN) && (OverriddenFlags & OvrFrozen)) StoreFrozen();
        if (!(partID & (PART_DISPLAY_HIDDEN | PART_DISPLAY_FROZEN)) &&
            (OverriddenFlags & OvrDisplayProps))
            StoreDisplayProps();
        break;
    case REFMSG_NODE_RENDER_SWITCH_CHANGED:
    case REFMSG_NODE_RENDER_VALUE_CHANGED:
        if (OverriddenFlags & OvrRenderProps) StoreRenderProps();
        break;
    default:
        break;
    }
}

void RefNode::SetFlagIfClear(DWORD mask) {
    if (!(OverriddenFlags & mask)) SetOverrideFlags(mask, TRUE, TRUE);
}

void RefNode::OnNodeMessage(RefMessage message, PartID partID) {
    INode* node = GetNode();
    switch (message) {
    case REFMSG_CHANGE:
        if (partID == PART_ALL && ModsChangePending) {
            ModsChangePending = 0;
            RecordBaseObject();
            OnModifierStackChanged();
        }
        if (WaitsRelative) HoldWhereMoved();
        return;
    case REFMSG_MODIFIER_STACK_CHANGED:
        OnModifierStackChanged();
        return;
    case REFMSG_SUBANIM_NUMBER_CHANGED:
    case REFMSG_SUBANIM_STRUCTURE_CHANGED:
    case RefMsgForward213:
        OnStructureMessage(partID);
        return;
    case REFMSG_NODE_WIRECOLOR_CHANGED: {
        const DWORD before = WireColor;
        StoreWireColor();
        if (WireColor != before) SetFlagIfClear(OvrWireColor);
        return;
    }
    case REFMSG_NODE_MATERIAL_CHANGED:
        OnMaterialChanged();
        return;
    case REFMSG_NODE_RENDER_SWITCH_CHANGED:
    case REFMSG_NODE_RENDER_VALUE_CHANGED:
    case RefMsgForward197:
        OnRenderMessage();
        return;
    case REFMSG_NODE_DISPLAY_PROP_CHANGED: {
        const bool hidden = (partID & PART_DISPLAY_HIDDEN) != 0;
        const bool frozen = (partID & PART_DISPLAY_FROZEN) != 0;
        if (hidden) {
            const USHORT before = DisplayFlags & 0x1;
            StoreHidden();
            if (!(OverriddenFlags & OvrHidden) && (DisplayFlags & 0x1) != before)
                SetOverrideFlags(OvrHidden, TRUE, TRUE);
        }
        if (frozen) {
            const USHORT before = DisplayFlags & 0x2;
            StoreFrozen();
            if (!(OverriddenFlags & OvrFrozen) && (DisplayFlags & 0x2) != before)
                SetOverrideFlags(OvrFrozen, TRUE, TRUE);
        }
        if (!hidden && !frozen) OnDisplayMessage();
        return;
    }
    case REFMSG_TARGET_DELETED:
        // Last: the helper may drop this record.
        if (Helper) Helper->MarkRefNodeDeleted(this);
        return;
    case RefMsgNodeNotice:
        OnParentChanged();
        return;
    case RefMsgChildNotice: {
        SetFlagIfClear(OvrChildren);
        auto* child = reinterpret_cast<INode*>(partID);
        if (!child || GetRefNodeOf(child)) return;
        for (int i = 0; i < Children.Count(); ++i)
            if (Children[i] == child) return;
        INode* empty = nullptr;
        const int at = Children.Append(1, &empty);
        ReplaceReference(FirstOwnRef() + 2 + at, child);
        return;
    }
    case RefMsgNodeEvent:
        // The test is on the children bit: a node whose children are recorded keeps its
        // grouping as the children say.
        if (!(OverriddenFlags & OvrChildren)) SetFlagIfClear(OvrGrouping);
        if (node)
            GroupFlags = static_cast<BYTE>(
                (node->IsGroupMember() ? 0x1 : 0) | (node->IsGroupHead() ? 0x2 : 0) |
                (node->IsOpenGroupMember() ? 0x4 : 0) | (node->IsOpenGroupHead() ? 0x8 : 0));
        return;
    case RefMsgForward150: {
        const bool began = !theHold.Holding();
        if (began) theHold.Begin();
        SetFlagIfClear(OvrLayer);
        StoreLayerRef();
        if (began) theHold.Accept(L"Layer Override");
        return;
    }
    case RefMsgForward199:
        SetFlagIfClear(OvrDisplayProps);
        StoreDisplayProps();
        return;
    case RefMsgForward132:
        SetFlagIfClear(OvrUserProps);
        if (node) {
            if (theHold.Holding()) theHold.Put(new UserPropsRestore(this));
            node->GetUserPropBuffer(UserProps);
        }
        return;
    case RefMsgForward130:
        SetFlagIfClear(OvrBoneProps);
        StoreBoneProps();
        return;
    default:
        return;
    }
}

void RefNode::HoldWhereMoved() {
    INode* node = GetNode();
    if (!WaitsAtRelativePlace() || node->GetNodeTM(GetCOREInterface()->GetTime()) == RelativeWaitTM)
        return;
    if (theHold.Holding()) theHold.Put(new HeldPlaceRestore(this));
    HeldAtWorldPlace |= kHeldNode;
}

void RefNode::HoldChildrenWhereMoved(RefTargetHandle target) {
    if ((HeldAtWorldPlace & kHeldChildren) || !(OverriddenFlags & OvrChildren)) return;
    for (int i = 0; i < Children.Count(); ++i) {
        INode* child = Children[i];
        const auto at = static_cast<std::size_t>(i);
        if (!child || child != target || at >= ChildRelativeWaitTMs.size()) continue;
        INode* parent = child->GetParentNode();
        if ((parent && !parent->IsRootNode()) ||
            child->GetNodeTM(GetCOREInterface()->GetTime()) == ChildRelativeWaitTMs[at])
            return;
        if (theHold.Holding()) theHold.Put(new HeldPlaceRestore(this));
        HeldAtWorldPlace |= kHeldChildren;
        return;
    }
}

void RefNode::DropChildLinkedElsewhere(RefTargetHandle target) {
    for (int i = 0; i < Children.Count(); ++i) {
        INode* child = Children[i];
        if (!child || child != target) continue;
        INode* parent = child->GetParentNode();
        if (parent && !parent->IsRootNode()) DeleteReference(FirstOwnRef() + 2 + i);
        return;
    }
}

void RefNode::OnOtherMessage(RefTargetHandle target, RefMessage message, PartID partID) {
    if (!target || target == Parent) return;
    switch (message) {
    case RefMsgNodeNotice:
        for (int i = 0; i < Children.Count(); ++i) {
            if (!Children[i] || Children[i] != target) continue;
            if (Children[i]->GetParentNode() != GetNode()) DeleteReference(FirstOwnRef() + 2 + i);
            return;
        }
        return;
    case RefMsgRefNodeAdded:
        for (int i = 0; i < Children.Count(); ++i) {
            if (!Children[i] || Children[i] != target) continue;
            if (GetRefNodeOf(Children[i])) DeleteReference(FirstOwnRef() + 2 + i);
            return;
        }
        return;
    case RefMsgQueryTarget:
        AnswerTargetQuery(target, partID);
        return;
    case REFMSG_CHANGE: {
        const int os = FindModifier(OSRefMods, target);
        if (os >= 0) {
            if (!(OverriddenFlags & OvrOSStackWhole)) RecordModToggles(OSRefMods, os);
            return;
        }
        const int ws = FindModifier(WSRefMods, target);
        if (ws >= 0) RecordModToggles(WSRefMods, ws);
        return;
    }
    case REFMSG_NODE_NAMECHANGE:
    case REFMSG_MODIFIER_RENAMED: {
        const int os = FindModifier(OSRefMods, target);
        if (os >= 0) {
            if (!(OverriddenFlags & OvrOSStackWhole)) {
                RecordModRename(OSRefMods, os);
                FollowAddedModRename(OSRefMods, os);
            }
            return;
        }
        const int ws = FindModifier(WSRefMods, target);
        if (ws >= 0) {
            RecordModRename(WSRefMods, ws);
            FollowAddedModRename(WSRefMods, ws);
        }
        return;
    }
    default:
        return;
    }
}

void RefNode::OnStructureMessage(PartID partID) {
    if (partID == kPartNothing) return;
    if (partID == kPartPending) {
        ResyncPending = 1;
        return;
    }
    CheckOSStackStructure();
    ResyncSubAnims();
    if (OverriddenFlags & OvrRenderProps) {
        StoreRenderLayerBits();
    } else {
        const DWORD before = RenderFlags;
        StoreRenderLayerBits();
        if (RenderFlags != before) SetOverrideFlags(OvrRenderProps, TRUE, TRUE);
    }
    if (OverriddenFlags & OvrDisplayProps) {
        StoreDisplayLayerBit();
    } else {
        const USHORT before = DisplayFlags;
        StoreDisplayLayerBit();
        if (DisplayFlags != before) SetOverrideFlags(OvrDisplayProps, TRUE, TRUE);
    }
}

void RefNode::OnMaterialChanged() {
    INode* node = GetNode();
    if (!node) return;
    Mtl* material = node->GetMtl();
    if (IsOverriddenMaterial(material)) return;
    const int ref = FirstOwnRef();
    if (OverriddenFlags & OvrMaterial) {
        ReplaceReference(ref, material);
        return;
    }
    // The stored value is only a baseline: it must not be taken for a reference being dropped.
    SetOverriddenMaterialValue(nullptr);
    SetOverrideFlags(OvrMaterial, TRUE, TRUE);
    ReplaceReference(ref, material);
}

void RefNode::OnRenderMessage() {
    if (OverriddenFlags & OvrRenderProps) {
        StoreRenderProps();
        return;
    }
    const DWORD flags = RenderFlags;
    std::int32_t values[5];
    float floats[9];
    for (int i = 0; i < 5; ++i)
        values[i] = RenderValues[i];
    for (int i = 0; i < 9; ++i)
        floats[i] = RenderFloats[i];
    StoreRenderProps();
    bool changed = RenderFlags != flags;
    for (int i = 0; i < 5 && !changed; ++i)
        changed = RenderValues[i] != values[i];
    for (int i = 0; i < 9 && !changed; ++i)
        changed = FloatsDiffer(RenderFloats[i], floats[i]);
    if (changed) SetOverrideFlags(OvrRenderProps, TRUE, TRUE);
}

void RefNode::OnDisplayMessage() {
    if (OverriddenFlags & OvrDisplayProps) {
        StoreDisplayProps();
        return;
    }
    const USHORT flags = DisplayFlags;
    const BYTE byte1 = DisplayByte1;
    const BYTE byte2 = DisplayByte2;
    StoreDisplayProps();
    if (DisplayFlags != flags || DisplayByte1 != byte1 || DisplayByte2 != byte2)
        SetOverrideFlags(OvrDisplayProps, TRUE, TRUE);
}

void RefNode::OnParentChanged() {
    SetFlagIfClear(OvrParent);
    // The user's own link: nothing waits for, or refuses, the one recorded before.
    if (HeldAtWorldPlace & kHeldNode) {
        if (theHold.Holding()) theHold.Put(new HeldPlaceRestore(this));
        HeldAtWorldPlace &= ~kHeldNode;
    }
    EndParentRefusal();
    RefusedAtLastLoad = false;
    INode* node = GetNode();
    if (!node) return;
    RecordParentAsLinked();
    // The node's transform taken again at time 0, as the new parent makes it; in animate mode
    // this must not become a key.
    const bool animating = host::IsAnimating();
    host::SetAnimating(false);
    Matrix3 tm = node->GetNodeTM(0);
    node->SetNodeTM(0, tm);
    host::SetAnimating(animating);
}

// ---- Host notifications, renames, selection sets, dependencies ---------------------------------

void RefNode::OnSceneNotification(void* param, NotifyInfo* info) {
    auto* record = static_cast<RefNode*>(param);
    if (!record || !info) return;
    // Opening a file of another kind than a scene keeps the node.
    if (info->intcode == NOTIFY_FILE_PRE_OPEN && info->callParam &&
        *static_cast<const std::int32_t*>(info->callParam) != 0)
        return;
    record->DeleteReference(0);
}

void RefNode::RecordRename(WStr newName) {
    SetFlagIfClear(OvrName);
    LocalName = newName;
    if (OverriddenFlags & OvrNameNoPrefix) return;
    // A name that does not keep the reference's prefix is the user's own.
    if (RemoveNamePrefix(GetNamePrefix(), LocalName)) SetOverrideFlags(OvrNameNoPrefix, TRUE, TRUE);
}

void RefNode::OnSelectionSetDeleted(int index) {
    if (NodeLoaded) return;
    for (int i = SelectionSets.Count() - 1; i >= 0; --i) {
        if (SelectionSets[i] == index)
            SelectionSets.Delete(i, 1);
        else if (SelectionSets[i] > index)
            --SelectionSets[i];
    }
}

BOOL RefNode::DependsOnTarget(ReferenceTarget* t) {
    if (IsPersistRef() || !IsOperationBusy() || !t) return TRUE;
    if (t == Target) return FALSE;
    if (t == GetReference(FirstOwnRef()) || t == Parent) return TRUE;
    const SClass_ID sclass = t->SuperClassID();
    if (sclass == SCLASS_NODE || t == Layer) return TRUE;
    if (sclass == REFANIM_SUPERCLASS_ID) return static_cast<RefAnim*>(t)->GetOverriddenState() != 0;
    if (sclass == SCLASS_WSMODIFIER) {
        const int i = FindModifier(WSRefMods, t);
        if (i >= 0) return WSRefMods[i]->State == RefModAdded;
    } else if (sclass == SCLASS_OSMODIFIER) {
        const int i = FindModifier(OSRefMods, t);
        if (i >= 0)
            return OSRefMods[i]->State == RefModAdded || OSRefMods[i]->State == RefModWholeStack;
    }
    // The object with local dependents holds even when it is a light (whose exclusion list
    // names other referenced nodes): their records are moved onto the new light by it.
    if (t == LocDepObject) return TRUE;
    if (sclass == SCLASS_LIGHT) return FALSE;
    for (int i = 0; i < ExclEffects.Count(); ++i)
        if (ExclEffects[i] == t) return FALSE;
    return TRUE;
}
