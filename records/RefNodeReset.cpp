// The node record's reset by mask: the advanced reset and the helper's reset drop chosen kinds
// of overrides (by the node's object category, unless nodes are chosen one by one) so that the
// next reload brings them back as the referenced file has them. The override bits are cleared
// with undo; the modifier records are reset without.

#include "core/animprops.h"
#include "core/opstate.h"
#include "records/RefNode.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"

#include <unordered_set>
#include <vector>

namespace {

// Reset mask bits as the node record reads them.
constexpr DWORD kResetNodesMode = 0x2;
constexpr DWORD kResetBaseObject = 0x800;
constexpr DWORD kResetModifiers = 0x1000;
constexpr DWORD kResetTransform = 0x2000;
constexpr DWORD kResetMaterial = 0x4000;
constexpr DWORD kResetObjectProps = 0x8000;
constexpr DWORD kResetParenting = 0x10000;
constexpr DWORD kResetName = 0x20000;
constexpr DWORD kResetLayer = 0x40000;

// The category bit of the reset mask that an object category selects; 0 for none.
DWORD CategoryResetBit(int category) {
    switch (category) {
    case 16: // geometry
        return 0x8;
    case 64: // shapes
        return 0x10;
    case 48: // lights
        return 0x20;
    case 32: // cameras
        return 0x40;
    case 80: // helpers
        return 0x80;
    case 0x830: // space warps
        return 0x100;
    case -253: // particle systems
        return 0x200;
    case 0x28bf6e8d: // bone objects
        return 0x400;
    default:
        return 0;
    }
}

// Undo of emptying the recorded children. Their references come back by index, so the list
// needs its length before they do and loses it again after their redo: this record is put on
// the hold after the children's references were dropped.
class ChildrenCountRestore : public RestoreObj {
public:
    ChildrenCountRestore(Tab<INode*>* children, int count) : children_(children), count_(count) {}
    void Restore(int) override {
        children_->SetCount(count_);
        for (int i = 0; i < count_; ++i)
            (*children_)[i] = nullptr;
    }
    void Redo() override { children_->ZeroCount(); }
    WStr Description() override { return WStr(L"Recorded children"); }

private:
    Tab<INode*>* children_;
    int count_;
};

} // namespace

bool RefNode::ResetReaches(DWORD mask) {
    if (mask & kResetNodesMode) return true;
    if (NodeLoaded) StoreObjectCategory();
    const DWORD category = CategoryResetBit(ObjectCategory);
    return category && (mask & category);
}

bool RefNode::UsesMaterial(Mtl* material) {
    if (!material) return false;
    if (MergedMaterial == material && material->HostSerial() == MergedMaterialHandle) return true;
    INode* node = GetNode();
    std::vector<Mtl*> pending{node ? node->GetMtl() : nullptr};
    std::unordered_set<Mtl*> seen;
    while (!pending.empty()) {
        Mtl* m = pending.back();
        pending.pop_back();
        if (!m || !seen.insert(m).second) continue;
        if (m == material) return true;
        for (int i = 0; i < m->NumSubMtls(); ++i)
            pending.push_back(m->GetSubMtl(i));
    }
    return false;
}

void RefNode::Reset(DWORD mask) {
    if (!ResetReaches(mask)) return;
    const int base = FirstOwnRef();

    if ((mask & kResetBaseObject) && (OverriddenFlags & OvrOSStackWhole)) DropOSRefMods();

    if (mask & kResetModifiers) {
        const bool wholeStack = (OverriddenFlags & OvrOSStackWhole) != 0;
        ResetModifierRecords();
        if (GetNode() && !wholeStack) ResetSharedModifierRecords();
    }

    if (mask & kResetTransform) {
        SetOverrideFlags(OvrObjOffset, FALSE, TRUE);
        SetOverrideFlags(OvrSkinPose, FALSE, TRUE);
        // The collect compares the node with these: a change made since the last collect must
        // not come back as an override at the reload that follows.
        StoreObjectOffset();
        StoreSkinPose();
    }

    if (mask & kResetMaterial) {
        DeleteReference(base);
        SetOverrideFlags(OvrMaterial, FALSE, TRUE);
        // A record without its node (deleted, or its reference unloaded) keeps no material.
        INode* node = GetNode();
        SetOverriddenMaterialValue(node ? node->GetMtl() : nullptr);
    }

    if (mask & kResetObjectProps) {
        for (DWORD bit : {OvrDisplayProps, OvrRenderProps, OvrUserProps, OvrBoneProps, OvrWireColor,
                          OvrFrozen, OvrHidden})
            SetOverrideFlags(bit, FALSE, TRUE);
        StoreUserProps(); // compared at the collect, as the transform above
    }

    if (mask & kResetParenting) {
        // The transform override, local to the user's parent, stays: the node keeps its place
        // in the world under the file's parent (the next override gives it back). A node away
        // has no place now: it gets the one its transform gives it below that parent.
        INode* node = GetNode();
        KeepsPlaceAfterParentReset = (OverriddenFlags & OvrParent) && !(mask & kResetTransform);
        PlaceBelowParentBeforeReset = KeepsPlaceAfterParentReset && !node;
        ParentBeforeReset = nullptr;
        if (KeepsPlaceAfterParentReset && node)
            PlaceBeforeParentReset = node->GetNodeTM(GetCOREInterface()->GetTime());
        // One that waited at the root at its world place has a world transform.
        if (PlaceBelowParentBeforeReset && Parent && !(HeldAtWorldPlace & kHeldNode)) {
            ParentBeforeReset = Parent;
            ParentBeforeResetSerial = Parent->HostSerial();
        }
        SetOverrideFlags(OvrParent, FALSE, TRUE);
        DeleteReference(base + 1);
        SetOverrideFlags(OvrChildren, FALSE, TRUE);
        const int children = Children.Count();
        for (int i = 0; i < children; ++i)
            DeleteReference(base + 2 + i);
        Children.ZeroCount();
        if (theHold.Holding()) theHold.Put(new ChildrenCountRestore(&Children, children));
        SetOverrideFlags(OvrGrouping, FALSE, TRUE);
    }

    if (mask & kResetName) SetOverrideFlags(OvrName, FALSE, TRUE);

    if (mask & kResetLayer) {
        SetOverrideFlags(OvrLayer, FALSE, TRUE);
        DeleteReference(base + 2 + Children.Count());
    }

    RefBase::Reset(mask);
}

void RefNode::ResetSharedModifierRecords() {
    INode* node = GetNode();
    if (!node) return;
    const int counter = GetOperationCounter();
    Object* obj = node->GetObjectRef();
    while (obj) {
        auto* flag = dynamic_cast<ModsResetFlag*>(FindAnimProperty(obj, ModsResetFlag::kID));
        // Stamped in this operation: this object and everything below it were handled.
        if (flag && flag->Stamp == counter) break;
        Tab<RefNode*> sharing;
        CollectDependentRefNodes(obj, node, sharing);
        for (int i = 0; i < sharing.Count(); ++i) {
            RefNode* other = sharing[i];
            if (other && other != this && other->TestOverrideFlags(OvrModStackTracked) &&
                other->GetHelper() == Helper)
                other->ResetModifierRecords();
        }
        if (flag)
            flag->Stamp = counter;
        else
            AddAnimProperty(obj, new ModsResetFlag(counter));
        if (obj->SuperClassID() != SCLASS_DERIVED_OBJECT) break;
        obj = static_cast<IDerivedObject*>(obj)->GetObjRef();
    }
}

ModsResetFlag::ModsResetFlag(int stamp) : Stamp(stamp) {}
DWORD ModsResetFlag::ID() {
    return kID;
}
