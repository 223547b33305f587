// The node record's part in links that cross the reference's edge: what goes to the root when
// the node leaves, and the records a reset hands the links over to.

#include "records/RefNodeLinks.h"

#include <cstdint>

#include "core/codes.h"
#include "records/RefNode.h"
#include "sdk/animatable.h"
#include "sdk/control.h"
#include "sdk/interface.h"
#include "sdk/notify.h"

namespace {

LinksKeptRelative* innermostScope = nullptr;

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
    for (bool progress = true; progress;) {
        progress = false;
        for (const WaitingRecord& entry : waiting) {
            if (!host::IsLive(entry.record, entry.serial)) continue;
            const LinkState before = StateOf(entry.record);
            entry.record->LinkWhatWaits();
            progress = progress || !(StateOf(entry.record) == before);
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

void RefNode::ReleaseLinkedNodes(TimeValue t) {
    INode* node = GetNode();
    if (!node) return;
    // A node whose own place is provisional gives none in the world: what is below it keeps
    // its place relative to it.
    const bool world = !LinksKeptRelative::IsOpen() && !HasProvisionalPlace();
    AnimateOff still;
    auto release = [&](INode* child, RefNode* record, bool localChild) {
        if (!world)
            LinksKeptRelative::Note({child->GetHandle(), child->GetNodeTM(t), record, localChild});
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

void RefNode::WaitForSettledPlace() {
    if (retrying) return;
    for (const WaitingRecord& entry : waitingRecords)
        if (entry.record == this && entry.serial == HostSerial()) return;
    waitingRecords.push_back({this, HostSerial()});
    if (retryRegistered) return;
    RegisterNotification(&RetryWaitingLinks, nullptr, OperationEndNotification);
    retryRegistered = true;
}

void RefNode::LinkWhatWaits() {
    if (!GetNode()) return;
    if ((OverriddenFlags & OvrParent) && Parent) ApplyOverrideParent();
    if ((OverriddenFlags & OvrChildren) && (HeldAtWorldPlace & kHeldChildren))
        ApplyOverrideChildren();
}
