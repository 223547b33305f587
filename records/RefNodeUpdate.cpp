// The node record's part in a load and after a collect: Update moves the record (and everything
// that depended on its old node) onto the newly merged node and re-applies the overrides;
// RestoreState puts back what a collect for a save or a duplicate changed.

#include "core/codes.h"
#include "core/modstack.h"
#include "core/transfer.h"
#include "records/RefNode.h"
#include "resources/resource.h"
#include "sdk/interface.h"
#include "sdk/object.h"

namespace {

// The step an Update is at, as its error report names it.
constexpr int kNoStep = -1;

// The lowest derived object of the chain that starts at top (top itself when the object below
// it is no derived object).
IDerivedObject* LowestDerivedObject(IDerivedObject* top) {
    IDerivedObject* lowest = top;
    while (Object* below = lowest->GetObjRef()) {
        if (below->SuperClassID() != SCLASS_DERIVED_OBJECT) break;
        lowest = static_cast<IDerivedObject*>(below);
    }
    return lowest;
}

// Busy for the duration of an Update; a failure report clears it as well.
class UpdateBusyScope {
public:
    explicit UpdateBusyScope(int& busy) : busy_(busy) { busy_ = 1; }
    ~UpdateBusyScope() { busy_ = 0; }
    UpdateBusyScope(const UpdateBusyScope&) = delete;
    UpdateBusyScope& operator=(const UpdateBusyScope&) = delete;

private:
    int& busy_;
};

} // namespace

void RefNode::Update(ReferenceTarget* item) {
    auto* node = dynamic_cast<INode*>(item);
    // The load hands over the merged node that matched the record; anything else would only
    // cost the record its old node.
    if (!node) return;
    int step = kNoStep;
    try {
        UpdateBusyScope busy(Busy);
        NodeLoaded = 1;
        INode* old = GetNode();
        // Updating onto the node the record already has must not delete it.
        if (old == node) old = nullptr;
        if (old) {
            if (OverriddenFlags & OvrOSModsReleased) {
                // The old node's local object-space stack goes on over the new base object.
                Object* newBase = GetNodeBaseObject(node);
                Object* oldTop = old->GetObjectRef();
                if (oldTop && oldTop->SuperClassID() == SCLASS_DERIVED_OBJECT) {
                    LowestDerivedObject(static_cast<IDerivedObject*>(oldTop))
                        ->ReferenceObject(newBase);
                    node->SetObjectRef(oldTop);
                }
            }
            step = IDS_STEP_NODE_UPDATE_PRETRANSFER;
            // The record's own reference 0 moves with the other dependents.
            TransferDependents(old, node, 1);
            step = IDS_STEP_NODE_UPDATE_POSTTRANSFER;
            node->NotifyDependents(FOREVER, 0, RefMsgNodeUpdated, NOTIFY_ALL_SCLASSES, TRUE);
            step = IDS_STEP_NODE_UPDATE_TRANSFER;
        } else {
            ReplaceReference(0, node);
        }
        CompactChildren();
        PurgeRefAnims(0);
        step = IDS_STEP_NODE_UPDATE_CLEANED;
        MergedWorldTM = node->GetNodeTM(GetCOREInterface()->GetTime());
        HasMergedWorldTM = true;
        RefusedAtLastLoad = ParentRefused;
        ParentRefused = false;
        Override();
        step = IDS_STEP_NODE_UPDATE_OVERRIDE_REF;
        BuildSubAnimTree();
        if (old) GetCOREInterface()->DeleteNode(old);
    } catch (const MAXException& e) {
        ReportError(node, L"Error Updating RefNode", step, &e);
    } catch (...) {
        ReportError(node, L"Unknown Error Updating RefNode", step, nullptr);
    }
}

void RefNode::RestoreState() {
    NodeLoaded = SavedNodeLoaded;
    INode* node = GetNode();
    if (!node) return;
    if (SwappedNode) {
        // The substitute of a duplicate hands everything back to the node it stood for.
        INode* swapped = SwappedNode;
        SwappedNode = nullptr;
        TransferDependents(node, swapped, 0);
        GetCOREInterface()->DeleteNode(node);
    }
    if (NodeLoaded) {
        RebindModifierReferences();
        if (OverriddenFlags & OvrSelectionSets) {
            SelectionSets.ZeroCount();
            SetOverrideFlags(OvrSelectionSets, FALSE, TRUE);
        }
    }
    RefBase::RestoreState();
}
