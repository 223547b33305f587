// The node record's part in links that cross the reference's edge: what goes to the root when
// the node leaves, and the records a reset hands the links over to.

#include "records/RefNodeLinks.h"

#include "records/RefNode.h"
#include "sdk/control.h"
#include "sdk/interface.h"

namespace {

LinksKeptRelative* innermostScope = nullptr;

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
