// Links below a reference's nodes through its reset and its removal (see referencelinks.h).

#include "helper/referencelinks.h"

#include <unordered_map>
#include <unordered_set>

#include "helper/TorvanesHelper.h"
#include "helper/helperlists.h"
#include "helper/nestedordinals.h"
#include "records/RefNode.h"
#include "records/RefNodeLinks.h"
#include "sdk/interface.h"

namespace {

// The records of the other helpers that name a record of helper as their parent, by that record.
std::unordered_map<const ReferenceTarget*, std::vector<RefNode*>>
RecordsLinkedBelow(TorvanesHelper* helper) {
    std::unordered_set<const ReferenceTarget*> own;
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        if (RefNode* record = helper->GetRefNode(i)) own.insert(record);
    std::unordered_map<const ReferenceTarget*, std::vector<RefNode*>> below;
    const Tab<TorvanesHelper*>& helpers = AllHelpers();
    for (int h = 0; h < helpers.Count(); ++h) {
        TorvanesHelper* other = helpers[h];
        if (!other || other == helper) continue;
        for (int i = 0; i < other->NumRefNodes(); ++i) {
            RefNode* record = other->GetRefNode(i);
            if (record && record->TestOverrideFlags(OvrParent) && record->Parent &&
                own.count(record->Parent))
                below[record->Parent].push_back(record);
        }
    }
    return below;
}

// A record noted earlier in the operation that is still one of a helper's (a freed one's memory
// may hold a new record by now, hence the serial).
bool IsRecordOfAnyHelper(const RefNode* record, std::uint64_t serial) {
    if (!record || !host::IsLive(record, serial)) return false;
    const Tab<TorvanesHelper*>& helpers = AllHelpers();
    for (int h = 0; h < helpers.Count(); ++h)
        for (int i = 0; helpers[h] && i < helpers[h]->NumRefNodes(); ++i)
            if (helpers[h]->GetRefNode(i) == record) return true;
    return false;
}

void PlaceInWorld(INode* node, const Matrix3& world) {
    AnimateOff still;
    Matrix3 tm = world;
    node->SetNodeTM(GetCOREInterface()->GetTime(), tm);
}

} // namespace

LinksThroughReset::LinksThroughReset(TorvanesHelper* helper)
    : helper_(helper), nested_(helper->GetNestedReferences()),
      nestedListed_(helper->NestedReferencesListed()) {
    const TimeValue t = GetCOREInterface()->GetTime();
    auto below = RecordsLinkedBelow(helper);
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (!record) continue;
        INode* node = record->GetNode();
        // Nodes linked without the link notification (copies, nodes made local by a merge) are
        // children all the same, as the unload's collect would record them.
        if (node) record->RecordUnlistedChildren();
        Entry entry;
        entry.name = record->GetNodeName();
        entry.ordinal = record->GetNodeOrdinal();
        const bool childrenHeld = (record->HeldAtWorldPlace & RefNode::kHeldChildren) != 0;
        if (record->TestOverrideFlags(OvrChildren)) {
            for (int c = 0; c < record->Children.Count(); ++c) {
                INode* child = record->Children[c];
                if (!child) continue;
                const bool linked = node && child->GetParentNode() == node;
                if (node && !linked) continue;
                Child noted;
                noted.handle = child->GetHandle();
                noted.held = !node && childrenHeld;
                noted.world = child->GetNodeTM(t);
                entry.children.push_back(noted);
            }
        }
        auto found = below.find(record);
        if (found != below.end()) {
            for (RefNode* other : found->second) {
                Linked noted;
                noted.record = other;
                noted.serial = other->HostSerial();
                if (INode* otherNode = other->GetNode()) {
                    noted.handle = otherNode->GetHandle();
                    noted.linked = node && otherNode->GetParentNode() == node;
                    noted.held = (other->HeldAtWorldPlace & RefNode::kHeldNode) != 0;
                    noted.world = otherNode->GetNodeTM(t);
                }
                entry.linked.push_back(noted);
            }
        }
        if (!entry.children.empty() || !entry.linked.empty()) entries_.push_back(std::move(entry));
    }
}

void LinksThroughReset::Relink() {
    if (entries_.empty()) return;
    Interface* ip = GetCOREInterface();
    // The records the load made, by merged name; a name given twice is told apart by ordinal.
    std::unordered_map<std::wstring, std::vector<RefNode*>> byName;
    for (int i = 0; i < helper_->NumRefNodes(); ++i)
        if (RefNode* record = helper_->GetRefNode(i); record && record->GetNode())
            byName[record->GetNodeName().str()].push_back(record);
    auto find = [&](const Entry& entry) -> RefNode* {
        auto found = byName.find(entry.name.str());
        if (found == byName.end()) return nullptr;
        const std::optional<int> ordinal =
            CarryOrdinal(entry.name, entry.ordinal, nested_, helper_->GetNestedReferences(),
                         static_cast<int>(found->second.size()), nestedListed_);
        if (!ordinal) return nullptr;
        for (RefNode* record : found->second)
            if (record->GetNodeOrdinal() == *ordinal) return record;
        return *ordinal < 0 ? found->second.front() : nullptr;
    };
    AnimateOff still;
    for (const Entry& entry : entries_) {
        RefNode* record = find(entry);
        INode* node = record ? record->GetNode() : nullptr;
        for (const Child& noted : entry.children) {
            INode* child = ip->GetINodeByHandle(noted.handle);
            // Without the node the child waits at the root (SettleLinksLeftAtRoot).
            if (!child || !node) continue;
            record->AdoptChild(child);
            if (child->GetParentNode() != node) node->AttachChild(child, noted.held ? 1 : 0);
        }
        for (const Linked& noted : entry.linked) {
            RefNode* other = noted.record;
            if (!IsRecordOfAnyHelper(other, noted.serial)) continue;
            INode* otherNode = noted.handle ? ip->GetINodeByHandle(noted.handle) : nullptr;
            if (otherNode && other->GetNode() != otherNode) otherNode = nullptr;
            if (!node) {
                // Its parent is gone for good.
                other->RecordParent(nullptr);
                other->HeldAtWorldPlace &= static_cast<BYTE>(~RefNode::kHeldNode);
                if (!other->GetNode()) other->HeldAtWorldPlace |= RefNode::kPlaceAtLastSeen;
                continue;
            }
            other->RecordParent(record);
            // Its record is told when this node is linked to again, at the next load.
            if (!record->TestOverrideFlags(OvrChildren))
                record->SetOverrideFlags(OvrChildren, TRUE, FALSE);
            if (otherNode && (noted.linked || noted.held)) {
                if (otherNode->GetParentNode() != node)
                    node->AttachChild(otherNode, noted.held ? 1 : 0);
                other->HeldAtWorldPlace &= static_cast<BYTE>(~RefNode::kHeldNode);
            }
        }
    }
}

void SettleLinksLeftAtRoot(const std::vector<LinksKeptRelative::Released>& released) {
    Interface* ip = GetCOREInterface();
    for (const LinksKeptRelative::Released& entry : released) {
        INode* node = ip->GetINodeByHandle(entry.handle);
        INode* parent = node ? node->GetParentNode() : nullptr;
        if (!node || (parent && !parent->IsRootNode())) continue;
        PlaceInWorld(node, entry.world);
        if (!IsRecordOfAnyHelper(entry.record, entry.serial)) continue;
        if (entry.localChild)
            entry.record->HeldAtWorldPlace |= RefNode::kHeldChildren;
        else if (entry.record->GetNode() == node)
            entry.record->HeldAtWorldPlace |= RefNode::kHeldNode;
    }
}

void KeepLinksBeyondRecords(TorvanesHelper* helper) {
    auto below = RecordsLinkedBelow(helper);
    for (auto& [parent, records] : below) {
        const auto* going = dynamic_cast<const RefNode*>(parent);
        INode* node = going ? going->GetNode() : nullptr;
        for (RefNode* linked : records) {
            linked->RecordParent(node);
            if (node) continue;
            linked->HeldAtWorldPlace &= static_cast<BYTE>(~RefNode::kHeldNode);
            if (!linked->GetNode()) linked->HeldAtWorldPlace |= RefNode::kPlaceAtLastSeen;
        }
    }
}
