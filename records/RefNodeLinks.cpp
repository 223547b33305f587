// The node record's part in links that cross the reference's edge: what goes to the root when
// the node leaves, what waits for a place that a load has not settled yet, and where a node will
// be once the records have linked it (the circle test of a recorded parent).

#include "records/RefNodeLinks.h"

#include <cstdint>
#include <unordered_set>

#include "core/codes.h"
#include "core/dependents.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "records/RefNode.h"
#include "records/mergedinload.h"
#include "sdk/animatable.h"
#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/notify.h"

namespace {

LinksKeptRelative* innermostScope = nullptr;
bool openingScene = false;

// The records whose links wait for a place that the operation under way has not settled yet.
struct WaitingRecord {
    RefNode* record;
    std::uint64_t serial;
};
std::vector<WaitingRecord> waitingRecords;
bool retryRegistered = false;
bool retrying = false;

// What a record's links look like: a retry that changes it made progress.
struct LinkState {
    INode* parent;
    BYTE held;
    bool operator==(const LinkState&) const = default;
};

LinkState StateOf(RefNode* record) {
    INode* node = record->GetNode();
    return {node ? node->GetParentNode() : nullptr, record->HeldAtWorldPlace};
}

// At the end of the operation: the waiting records try again, as long as one of them gets
// further (one settled place lets the next one go).
void RetryWaitingLinks(void*, NotifyInfo*) {
    UnRegisterNotification(&RetryWaitingLinks, nullptr, OperationEndNotification);
    retryRegistered = false;
    std::vector<WaitingRecord> waiting;
    waiting.swap(waitingRecords);
    retrying = true;
    // What still waits for a parent that did not come back then waits at its place in the
    // world, which settles the places of what is linked below it: those try again.
    for (bool settled = true; settled;) {
        for (bool progress = true; progress;) {
            progress = false;
            for (const WaitingRecord& entry : waiting) {
                if (!host::IsLive(entry.record, entry.serial)) continue;
                const LinkState before = StateOf(entry.record);
                entry.record->LinkWhatWaits();
                progress = progress || !(StateOf(entry.record) == before);
            }
        }
        settled = false;
        for (const WaitingRecord& entry : waiting) {
            if (!host::IsLive(entry.record, entry.serial)) continue;
            const LinkState before = StateOf(entry.record);
            entry.record->SettleWithoutParent();
            settled = settled || !(StateOf(entry.record) == before);
        }
    }
    retrying = false;
    waitingRecords.clear();
}

} // namespace

AnimateOff::AnimateOff() : was_(host::IsAnimating()) {
    host::SetAnimating(false);
}

AnimateOff::~AnimateOff() {
    host::SetAnimating(was_);
}

LinksKeptRelative::LinksKeptRelative() : outer_(innermostScope) {
    innermostScope = this;
}

LinksKeptRelative::~LinksKeptRelative() {
    innermostScope = outer_;
}

OpeningScene::OpeningScene() : was_(openingScene) {
    openingScene = true;
}

OpeningScene::~OpeningScene() {
    openingScene = was_;
}

bool OpeningScene::IsOpen() {
    return openingScene;
}

bool LinksKeptRelative::IsOpen() {
    return innermostScope != nullptr;
}

void LinksKeptRelative::Note(const Released& released) {
    if (innermostScope) innermostScope->released_.push_back(released);
}

INode* FindUnboundDescendant(INode* node, const WStr& name) {
    if (!node) return nullptr;
    for (int c = 0; c < node->NumberOfChildren(); ++c) {
        INode* child = node->GetChildNode(c);
        if (!child) continue;
        if (!GetRefNodeOf(child) && WStr(child->GetName()) == name) return child;
        if (INode* below = FindUnboundDescendant(child, name)) return below;
    }
    return nullptr;
}

INode* NodeAboutToTake(const RefNode* record, INode* below) {
    if (MergedNodesInLoad* load = MergedNodesInLoad::Of(record)) {
        if (const MergedNodesInLoad::Taken taken = load->NodeFor(record); taken.known)
            return taken.node;
    }
    return FindUnboundDescendant(below, record->GetNodeName());
}

void RefNode::PlanRelease(TimeValue t, ReleasePlan& plan) {
    INode* node = GetNode();
    if (!node) return;
    // A node whose own place is provisional gives none in the world: what is below it keeps
    // its place relative to it. One that waits at its place relative to a parent away (read
    // from an older shot) stands where the user sees it, and so does what is below it.
    const bool provisional = HasProvisionalPlace();
    const bool world = !LinksKeptRelative::IsOpen() && !HasProvisionalPlace(true);
    plan.inWorld[this] = world;
    if (world) return;
    // slot: the child's among the recorded children, else -1 (a node of another reference).
    auto note = [&](INode* child, const RefNode* record, int slot) {
        // Below a node whose place is not its own, the child's place in the world is the one
        // the user last saw.
        Matrix3 seen = child->GetNodeTM(t);
        const auto at = static_cast<std::size_t>(slot);
        // So is it while the opened scene's references come in.
        const bool noted = provisional || OpeningScene::IsOpen();
        if (noted && slot >= 0 && at < ChildWorldsAtCollect.size())
            seen = ChildWorldsAtCollect[at];
        else if (noted && slot < 0 && record->HasWorldAtCollect)
            seen = record->WorldAtCollect;
        plan.seen[child] = seen;
    };
    if (OverriddenFlags & OvrChildren)
        for (int i = 0; i < Children.Count(); ++i)
            if (INode* child = Children[i]; child && child->GetParentNode() == node)
                note(child, this, i);
    for (int c = 0; c < node->NumberOfChildren(); ++c) {
        INode* child = node->GetChildNode(c);
        const RefNode* record = child ? GetRefNodeOf(child) : nullptr;
        if (record && record->GetHelper() != Helper) note(child, record, -1);
    }
}

void RefNode::ReleaseLinkedNodes(TimeValue t, const ReleasePlan& plan) {
    INode* node = GetNode();
    if (!node) return;
    // Releases follow the plan made for every record first: a record left out of it has
    // nothing to release.
    const auto planned = plan.inWorld.find(this);
    if (planned == plan.inWorld.end()) return;
    const bool world = planned->second;
    AnimateOff still;
    auto release = [&](INode* child, RefNode* record, bool localChild) {
        if (!world) {
            auto seen = plan.seen.find(child);
            const Matrix3 place = seen != plan.seen.end() ? seen->second : child->GetNodeTM(t);
            LinksKeptRelative::Note(
                {child->GetHandle(), place, record, localChild, record->HostSerial()});
        }
        child->Detach(t, world ? 1 : 0);
    };
    if (OverriddenFlags & OvrChildren) {
        for (int i = 0; i < Children.Count(); ++i) {
            INode* child = Children[i];
            if (!child || child->GetParentNode() != node) continue;
            release(child, this, true);
            if (world) HeldAtWorldPlace |= kHeldChildren;
        }
    }
    // The nodes of other references below it: their records hold the link.
    for (int c = node->NumberOfChildren() - 1; c >= 0; --c) {
        INode* child = node->GetChildNode(c);
        RefNode* record = child ? GetRefNodeOf(child) : nullptr;
        if (!record || record->GetHelper() == Helper) continue;
        release(child, record, false);
        if (world && record->Parent == this) record->HeldAtWorldPlace |= kHeldNode;
    }
}

void RefNode::AdoptChild(INode* child) {
    if (!child) return;
    for (int i = 0; i < Children.Count(); ++i)
        if (Children[i] == child) return;
    if (!(OverriddenFlags & OvrChildren)) SetOverrideFlags(OvrChildren, TRUE, FALSE);
    INode* empty = nullptr;
    const int at = Children.Append(1, &empty);
    ReplaceReference(ChildRef(at), child);
}

void RefNode::RecordParent(ReferenceTarget* parent) {
    ReplaceReference(FirstOwnRef() + 1, parent);
}

void RefNode::RecordParentAsLinked() {
    INode* node = GetNode();
    INode* parent = node ? node->GetParentNode() : nullptr;
    ReferenceTarget* recorded = nullptr;
    if (parent && !parent->IsRootNode()) {
        RefNode* parentRecord = GetRefNodeOf(parent);
        recorded = parentRecord ? static_cast<ReferenceTarget*>(parentRecord) : parent;
    }
    RecordParent(recorded);
}

void RefNode::WaitForSettledPlace() {
    if (retrying) return;
    for (const WaitingRecord& entry : waitingRecords)
        if (entry.record == this && entry.serial == HostSerial()) return;
    waitingRecords.push_back({this, HostSerial()});
    if (retryRegistered) return;
    RegisterNotification(&RetryWaitingLinks, nullptr, OperationEndNotification);
    retryRegistered = true;
}

void RefNode::NotePlacesInWorld() {
    INode* node = GetNode();
    // A place that is not yet the node's own (a node above it waits for its parent) says
    // nothing of where the user saw it: the places noted before stay. What waits at its place
    // relative to a parent away (read from an older shot) is where the user sees it, and so is
    // what is below it; only its own place stays relative to that parent, for when it is back.
    if (!node || HasProvisionalPlace(true)) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    if (!WaitsAtRelativePlace()) {
        WorldAtCollect = node->GetNodeTM(t);
        HasWorldAtCollect = true;
        WorldAtCollectTime = t;
        HasWorldAtCollectTime = true;
    } else {
        // A place noted while the user's move held the node in the world went with the undo of
        // that move: saved, it would hold the node there at the next open.
        HasWorldAtCollect = false;
        HasWorldAtCollectTime = false;
    }
    ChildWorldsAtCollect.assign(static_cast<std::size_t>(Children.Count()), Matrix3());
    for (int i = 0; i < Children.Count(); ++i)
        if (INode* child = Children[i])
            ChildWorldsAtCollect[static_cast<std::size_t>(i)] = child->GetNodeTM(t);
}

void RefNode::SettleWithoutParent() {
    INode* node = GetNode();
    if (!node || !(OverriddenFlags & OvrParent) || (HeldAtWorldPlace & kHeldNode)) return;
    auto* parentRecord = dynamic_cast<RefNode*>(Parent);
    if (!parentRecord || parentRecord->GetNode()) return;
    // Without a noted place in the world (a shot saved before such places were kept) the node
    // keeps its place relative to the parent, as it was saved, and is linked to it there,
    // unless the user moves it meanwhile.
    if (!HasWorldAtCollect) {
        // Linked by its file to another node meanwhile (the user's link stands): it waits at the
        // root, its place relative to the parent taken as its place there.
        if (INode* parent = node->GetParentNode(); parent && !parent->IsRootNode()) {
            AnimateOff still;
            const int previousState = GetOperationState();
            SetOperationState(OpLoad);
            node->Detach(GetCOREInterface()->GetTime(), 0);
            SetOperationState(previousState);
        }
        RelativeWaitTM = node->GetNodeTM(GetCOREInterface()->GetTime());
        WaitsRelative = true;
        return;
    }
    // A record its reference let go of (a reset between its dismiss and its load): the reset
    // links the node to the record that takes its place.
    TorvanesHelper* helper = parentRecord->GetHelper();
    bool listed = false;
    for (int i = 0; helper && i < helper->NumRefNodes() && !listed; ++i)
        listed = helper->GetRefNode(i) == parentRecord;
    if (!listed) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    AnimateOff still;
    // The records take the move for the load's, not for a link of the user's.
    const int previousState = GetOperationState();
    SetOperationState(OpLoad);
    if (INode* parent = node->GetParentNode(); parent && !parent->IsRootNode()) node->Detach(t, 1);
    Matrix3 world = WorldAtCollect;
    node->SetNodeTM(t, world);
    SetOperationState(previousState);
    HeldAtWorldPlace |= kHeldNode;
}

void RefNode::SettleChildrenWithoutNode() {
    if (GetNode() || !(OverriddenFlags & OvrChildren) || (HeldAtWorldPlace & kHeldChildren)) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    // Without noted places (an older shot) the children keep theirs relative to the node,
    // unless the user moves one meanwhile.
    if (ChildWorldsAtCollect.empty()) {
        ChildRelativeWaitTMs.assign(static_cast<std::size_t>(Children.Count()), Matrix3());
        for (int i = 0; i < Children.Count(); ++i)
            if (INode* child = Children[i])
                ChildRelativeWaitTMs[static_cast<std::size_t>(i)] = child->GetNodeTM(t);
        return;
    }
    AnimateOff still;
    const int previousState = GetOperationState();
    SetOperationState(OpLoad);
    for (int i = 0; i < Children.Count(); ++i) {
        INode* child = Children[i];
        INode* parent = child ? child->GetParentNode() : nullptr;
        // One the user linked elsewhere meanwhile stays there.
        if (!child || (parent && !parent->IsRootNode())) continue;
        if (static_cast<std::size_t>(i) < ChildWorldsAtCollect.size()) {
            Matrix3 world = ChildWorldsAtCollect[static_cast<std::size_t>(i)];
            child->SetNodeTM(t, world);
        }
    }
    SetOperationState(previousState);
    HeldAtWorldPlace |= kHeldChildren;
}

void RefNode::LinkWhatWaits() {
    if (!GetNode()) return;
    if (KeepsPlaceAfterParentReset) KeepPlaceAfterParentReset(false);
    if ((OverriddenFlags & OvrParent) && Parent) ApplyOverrideParent();
    if ((OverriddenFlags & OvrChildren) && (HeldAtWorldPlace & kHeldChildren))
        ApplyOverrideChildren();
    if (StandsWhenSettled && ParentRefused) StandWhereLastSeenWhenSettled();
}

// ---- Where a node will be --------------------------------------------------------------------

RefNode* RefNode::RecordAboutToTake(INode* merged) {
    if (RefNode* record = GetRefNodeOf(merged)) return record;
    if (!Helper) return nullptr;
    // Nodes of one name are told apart by their ordinals, as the load binds them.
    if (MergedNodesInLoad* load = MergedNodesInLoad::Of(this)) {
        if (const MergedNodesInLoad::Taker taker = load->RecordFor(merged); taker.known)
            return taker.record;
    }
    const WStr name(merged->GetName());
    for (int i = 0; i < Helper->NumRefNodes(); ++i) {
        RefNode* record = Helper->GetRefNode(i);
        if (record && !record->GetNode() && record->NodeName == name) return record;
    }
    return nullptr;
}

bool RefNode::WouldCloseCircle(RefNode* record, INode* at) {
    INode* node = GetNode();
    // The node's own override in a load: what hangs below it is the file's, merged with it, and
    // the records of this reference that have no node yet are about to take some of it.
    const bool fresh = Busy && GetOperationState() == OpLoad;
    auto isBelowNode = [node](INode* n) {
        for (INode* above = n ? n->GetParentNode() : nullptr; above; above = above->GetParentNode())
            if (above == node) return true;
        return false;
    };
    // Each node above is taken where it will be: below its recorded parent when its record has
    // one, else where the file (or the user, for the scene's own nodes) has it. A node that this
    // load has not bound yet stands where the file has it, below this node or elsewhere.
    std::unordered_set<const void*> seen;
    for (;;) {
        if (!record && at) record = GetRefNodeOf(at);
        if (!record && at && fresh && isBelowNode(at)) record = RecordAboutToTake(at);
        if (!at && record) at = record->GetNode();
        // A circle above that does not pass through this node is none of its concern.
        if (!seen.insert(record ? static_cast<const void*>(record) : at).second) return false;
        if (!at && record) {
            // The merged node the record is about to take: by its ordinal, else the first of
            // its name below this node.
            MergedNodesInLoad* load = MergedNodesInLoad::Of(record);
            const MergedNodesInLoad::Taken taken =
                load ? load->NodeFor(record) : MergedNodesInLoad::Taken{};
            const bool ownLoad = fresh && record->GetHelper() == Helper;
            if (ownLoad && !(record->OverriddenFlags & OvrParent))
                at = taken.known ? taken.node : FindUnboundDescendant(node, record->NodeName);
            // A record whose node no load under way brings (gone from its file, or its
            // reference unloaded) is no link of any circle now: what is recorded below it
            // waits for it in the world.
            const bool brought =
                (ownLoad || load) &&
                (taken.known ? taken.node != nullptr
                             : FindUnboundDescendant(GetCOREInterface()->GetRootNode(),
                                                     record->NodeName) != nullptr);
            if (!brought) return false;
        }
        if (at && at == node) return true;
        // Another node that waits at the root for its recorded parent stays there until its own
        // link is tested; it is the one given up when the two would close a circle, unless this
        // node's link was refused already: the circle keeps costing that same link.
        if (record && record != this && (record->HeldAtWorldPlace & kHeldNode) &&
            !RefusedAtLastLoad)
            return false;
        // One whose recorded parent was refused stays where it is.
        const bool refused = record && record != this && at && record->ParentRefused;
        if (record && !refused && (record->OverriddenFlags & OvrParent)) {
            ReferenceTarget* above = record->Parent;
            if (!above) return false;
            if (above->SuperClassID() == SCLASS_NODE) {
                at = static_cast<INode*>(above);
                record = nullptr;
            } else {
                record = dynamic_cast<RefNode*>(above);
                at = nullptr;
                if (!record) return false;
            }
            continue;
        }
        at = at ? at->GetParentNode() : nullptr;
        record = nullptr;
        if (!at || at->IsRootNode()) return false;
    }
}

bool RefNode::WaitsAtRelativePlace() {
    INode* node = GetNode();
    auto* parentRecord = dynamic_cast<RefNode*>(Parent);
    INode* parent = node ? node->GetParentNode() : nullptr;
    return WaitsRelative && node && !(HeldAtWorldPlace & kHeldNode) &&
           (OverriddenFlags & OvrParent) && parentRecord && !parentRecord->GetNode() &&
           (!parent || parent->IsRootNode());
}

bool RefNode::WaitsBelowRecordedNode(INode* local, bool relativeIsOwn) {
    // The records that list the node as a child depend on it.
    DependentIterator it(local);
    while (ReferenceMaker* d = it.Next()) {
        auto* record =
            d->SuperClassID() == REFBASE_SUPERCLASS_ID ? dynamic_cast<RefNode*>(d) : nullptr;
        if (!record || (record->HeldAtWorldPlace & kHeldChildren) ||
            !(record->OverriddenFlags & OvrChildren) ||
            (relativeIsOwn && !record->ChildRelativeWaitTMs.empty()))
            continue;
        for (int i = 0; i < record->Children.Count(); ++i)
            if (record->Children[i] == local) return true;
    }
    return false;
}

bool RefNode::HasProvisionalPlace(bool relativeIsOwn) {
    // Up the scene from the node: a node that is not yet below its recorded parent (away, or
    // not linked to it yet) puts everything below it at a place that is not its own.
    for (INode* at = GetNode(); at && !at->IsRootNode(); at = at->GetParentNode()) {
        RefNode* record = GetRefNodeOf(at);
        // Waiting at the root at its world place: a place of its own.
        if (record && (record->HeldAtWorldPlace & kHeldNode)) return false;
        if (relativeIsOwn && record && record->WaitsAtRelativePlace()) return false;
        if (!record && at->GetParentNode()->IsRootNode() &&
            WaitsBelowRecordedNode(at, relativeIsOwn))
            return true;
        if (!record || !(record->OverriddenFlags & OvrParent) || !record->Parent ||
            record->ParentRefused)
            continue;
        INode* parent = nullptr;
        if (record->Parent->SuperClassID() == SCLASS_NODE)
            parent = static_cast<INode*>(record->Parent);
        else if (auto* parentRecord = dynamic_cast<RefNode*>(record->Parent))
            parent = parentRecord->GetNode();
        if (!parent || at->GetParentNode() != parent) return true;
    }
    return false;
}
