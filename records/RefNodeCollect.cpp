// The node record's collect, run just before the referenced content leaves the scene (unload
// and save): it settles what no change message reports, brings the exclusion lists found by
// the scans into the record, and finds out whether anything local depends on the node.

#include <unordered_set>

#include "core/holdsuspended.h"
#include "core/opstate.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "sdk/inode.h"

namespace {

// The superclass of the system's holder objects, which never count as local dependents.
constexpr SClass_ID kHolderSuperClassID = 0x8663dfa7;
// A holder of script values, and the scripted classes whose holder makes them local.
constexpr Class_ID kScriptHolderClassID(0x2222, 0);
constexpr Class_ID kScriptedClassIDs[] = {
    {0xc80, 0}, {0xee448b23, 0}, {0x8d73b8aa, 0x90f2ee71}, {0x17356912, 0}};
// A reference maker that never makes anything local.
constexpr Class_ID kIgnoredMakerClassID(0x55293bb4, 0x4ad13dad);
// A maker that is no target but stands for its own dependents when it refers to a node.
constexpr Class_ID kNodeWatcherClassID(0x402c7c2d, 0x0f9c3c6d);

bool IsScripted(Animatable* anim) {
    for (const Class_ID& id : kScriptedClassIDs)
        if (anim->ClassID() == id) return true;
    return false;
}

// The last dependent other than the excluded one that the walk reaches; the walk does not
// descend below the dependents it stores.
class DepIterator : public DependentEnumProc {
public:
    explicit DepIterator(ReferenceMaker* excluded) : excluded_(excluded) {}
    int proc(ReferenceMaker* maker) override {
        if (maker == excluded_) return DEP_ENUM_CONTINUE;
        found_ = maker;
        return DEP_ENUM_SKIP;
    }
    ReferenceMaker* Found() const { return found_; }

private:
    ReferenceMaker* excluded_;
    ReferenceMaker* found_ = nullptr;
};

// One dependency walk. An animatable already looked at answers false again (the first visit
// decided, and a true answer ends the walk), so the walk ends on a cycle of references too.
class LocalDependentWalk {
public:
    explicit LocalDependentWalk(RefNode* self) : self_(self) {}

    bool Find(Animatable* anim) {
        if (!anim || !anim->IsRefTarget() || !seen_.insert(anim).second) return false;
        auto* target = static_cast<ReferenceTarget*>(anim);
        DependentIterator it(target);
        while (ReferenceMaker* d = it.Next())
            if (Decides(target, d)) return true;
        return false;
    }

private:
    // Whether dependent d of anim makes anim locally dependent.
    bool Decides(ReferenceTarget* anim, ReferenceMaker* d) {
        const SClass_ID sc = d->SuperClassID();
        if (sc == SCLASS_NODE) return GetRefNodeOf(d) == nullptr;
        if (sc == REFBASE_SUPERCLASS_ID) {
            if (d == self_) return false;
            auto* record = dynamic_cast<RefBase*>(d);
            return record && record->DependsOnTarget(anim);
        }
        if (sc == kHolderSuperClassID) return false;
        if (sc == REFANIM_SUPERCLASS_ID) {
            auto* record = dynamic_cast<RefAnim*>(d);
            return record && record->DependsOnAnim(anim);
        }
        if (sc == SCLASS_REFMAKER) {
            const Class_ID cid = d->ClassID();
            if (cid == CUSTATTRIB_CONTAINER_CLASS_ID) {
                // The container stands for the animatable it belongs to.
                Animatable* owner = static_cast<ICustAttribContainer*>(d)->GetOwner();
                return owner && owner->IsRefMaker() && owner->IsRefTarget() && Find(owner);
            }
            if (cid == kScriptHolderClassID && IsScripted(anim)) return true;
            if (cid == kIgnoredMakerClassID) return false;
        }
        if (d->IsRefTarget()) return Find(d);
        if (d->ClassID() == kNodeWatcherClassID && anim->SuperClassID() == SCLASS_NODE) {
            DepIterator walk(d);
            d->DoEnumDependentsImpl(&walk);
            ReferenceMaker* found = walk.Found();
            return found && found->IsRefTarget() && Find(found);
        }
        return false;
    }

    RefNode* self_;
    std::unordered_set<Animatable*> seen_;
};

} // namespace

// ---- Collect -----------------------------------------------------------------------------------

void RefNode::Collect() {
    SavedNodeLoaded = NodeLoaded;
    if (!NodeLoaded) return;
    try {
        // A persisting reference stays loaded across its own save; every other collect marks
        // the node as about to leave.
        if (!(IsPersistRef() && GetOperationState() == OpPreSaveCollect)) NodeLoaded = 0;
        if (!Target) return;
        SettleRefusedNodeMovedByUser();
        if (OverriddenFlags & OvrObjOffset)
            StoreObjectOffset();
        else
            CompareObjectOffset();
        if (OverriddenFlags & OvrSkinPose)
            StoreSkinPose();
        else
            CompareSkinPose();
        if (OverriddenFlags & OvrUserProps)
            StoreUserProps();
        else
            CompareUserProps();
        if (OverriddenFlags & OvrTMLocks)
            StoreTMLocks();
        else
            CompareTMLocks();
        DropOverridesBackAtBound();
        // Bone edits reach the record only through the host's notification, which neither undo
        // nor redo sends: a recorded bone override takes the node's own values at every collect.
        if (OverriddenFlags & OvrBoneProps) StoreBoneProps();
        SyncExclLights();
        SyncExclEffects();
        if (OverriddenFlags & OvrModStackTracked) CollectModifiers();
        RecordUnlistedChildren();
        NotePlacesInWorld();
        RecordObjLocDep();
        StoreObjectCategory();
        RefBase::Collect();
        UpdateLocalDependents();
    } catch (const MAXException& e) {
        ReportError(nullptr, L"Error Collecting RefNode", -1, &e);
    } catch (...) {
        ReportError(nullptr, L"Unknown Error Collecting RefNode", -1, nullptr);
    }
}

// ---- Exclusion lists and selection sets --------------------------------------------------------

void RefNode::SyncExclLights() {
    // The record-list changes are not undoable: an undo of only their reference changes
    // would leave the lists and references apart.
    HoldSuspended suspended;
    for (int i = ExclLights.Count() - 1; i >= 0; --i)
        if (!ExclLights[i]) ExclLights.Delete(i, 1);

    // The stored list follows the found one as a set: a light that stays keeps its reference.
    std::unordered_set<LightObject*> stored;
    for (int i = 0; i < ExclLights.Count(); ++i)
        stored.insert(ExclLights[i]);
    std::unordered_set<LightObject*> found;
    for (int i = 0; i < FoundExclLightsTab.Count(); ++i) {
        LightObject* light = FoundExclLightsTab[i];
        if (!light || !found.insert(light).second || stored.count(light)) continue;
        LightObject* none = nullptr;
        const int at = ExclLights.Append(1, &none);
        ReplaceReference(ExclLightRef(at), light);
    }
    for (int i = ExclLights.Count() - 1; i >= 0; --i) {
        if (found.count(ExclLights[i])) continue;
        DeleteReference(ExclLightRef(i));
        ExclLights.Delete(i, 1);
    }
    FoundExclLightsTab.ZeroCount();
    SetOverrideFlags(OvrExclList, ExclLights.Count() > 0, FALSE);
}

void RefNode::SyncExclEffects() {
    // The record-list changes are not undoable: an undo of only their reference changes
    // would leave the lists and references apart.
    HoldSuspended suspended;
    auto fitIndices = [](Tab<int>& indices, int count) {
        const int old = indices.Count();
        indices.SetCount(count);
        for (int i = old; i < count; ++i)
            indices[i] = 0;
    };
    fitIndices(ExclEffectIndices, ExclEffects.Count());
    fitIndices(FoundExclEffectIndicesTab, FoundExclEffectsTab.Count());

    // The stored list is rebuilt from the found one on every collect.
    for (int i = ExclEffects.Count() - 1; i >= 0; --i) {
        if (ExclEffects[i]) DeleteReference(ExclEffectRef(i));
        ExclEffects.Delete(i, 1);
        ExclEffectIndices.Delete(i, 1);
    }
    for (int i = 0; i < FoundExclEffectsTab.Count(); ++i) {
        ReferenceTarget* none = nullptr;
        const int at = ExclEffects.Append(1, &none);
        ExclEffectIndices.Append(1, &FoundExclEffectIndicesTab[i]);
        ReplaceReference(ExclEffectRef(at), FoundExclEffectsTab[i]);
    }
    FoundExclEffectsTab.ZeroCount();
    FoundExclEffectIndicesTab.ZeroCount();
    SetOverrideFlags(OvrExclListMisc, ExclEffects.Count() > 0, FALSE);
}

void RefNode::AddSelectionSet(int index) {
    if (!(OverriddenFlags & OvrSelectionSets)) SetOverrideFlags(OvrSelectionSets, TRUE, TRUE);
    SelectionSets.Append(1, &index);
}

void RefNode::CompactChildren() {
    for (int i = Children.Count() - 1; i >= 0; --i)
        if (!Children[i]) Children.Delete(i, 1);
}

void RefNode::RecordUnlistedChildren() {
    INode* node = GetNode();
    // Most nodes have no children: nothing to look up, at every collect.
    if (!node || node->NumberOfChildren() == 0) return;
    // The list and its references change together or not at all.
    HoldSuspended suspended;
    std::unordered_set<INode*> listed;
    for (int i = 0; i < Children.Count(); ++i)
        listed.insert(Children[i]);
    for (int c = 0; c < node->NumberOfChildren(); ++c) {
        INode* child = node->GetChildNode(c);
        if (!child || listed.count(child) || GetRefNodeOf(child)) continue;
        if (!(OverriddenFlags & OvrChildren)) SetOverrideFlags(OvrChildren, TRUE, FALSE);
        INode* empty = nullptr;
        const int at = Children.Append(1, &empty);
        ReplaceReference(ChildRef(at), child);
        listed.insert(child);
    }
}

// ---- Local dependents --------------------------------------------------------------------------

void RefNode::UpdateLocalDependents() {
    if (OverriddenFlags & OvrOSModsReleased) {
        if (!(OverriddenFlags & OvrLocalDependents))
            SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
        return;
    }
    if ((OverriddenFlags & OvrParent) && Parent && Parent->SuperClassID() == SCLASS_NODE &&
        static_cast<INode*>(Parent)->IsGroupHead()) {
        SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
        return;
    }
    SetOverrideFlags(OvrLocalDependents, FindLocalDependent(GetNode(), true), FALSE);
}

bool RefNode::FindLocalDependent(Animatable* anim, bool) {
    LocalDependentWalk walk(this);
    return walk.Find(anim);
}

// ---- Reset masks -------------------------------------------------------------------------------

BOOL RefNode::AnimMatchesMask(RefAnim* r, DWORD mask) {
    const Tab<int> numbers = r ? r->GetPathByNumber() : Tab<int>();
    if (numbers.Count() == 0) return FALSE;
    switch (numbers[0]) {
    case 0: // object
    case 4: // base object
        return (mask & 0x800) ? TRUE : FALSE;
    case 1: // visibility
    case 6: // image motion-blur multiplier
    case 7: // motion blur on and off
        return (mask & 0x8000) ? TRUE : FALSE;
    case 2: // modifiers
        return (mask & 0x1000) ? TRUE : FALSE;
    case 3: // transform
        return (mask & 0x2000) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}
