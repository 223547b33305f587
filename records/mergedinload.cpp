#include "records/mergedinload.h"

#include <algorithm>

#include "helper/TorvanesHelper.h"
#include "helper/filemarks.h"
#include "records/RefNode.h"
#include "sdk/wstr.h"

namespace {

MergedNodesInLoad* innermostLoad = nullptr;

} // namespace

MergedNodesInLoad::MergedNodesInLoad(TorvanesHelper* helper, const Tab<INode*>& merged,
                                     const std::unordered_set<const RefNode*>& renumbered)
    : helper_(helper), merged_(merged), renumbered_(renumbered), outer_(innermostLoad) {
    innermostLoad = this;
}

MergedNodesInLoad::~MergedNodesInLoad() {
    innermostLoad = outer_;
}

MergedNodesInLoad* MergedNodesInLoad::Of(const RefNode* record) {
    for (MergedNodesInLoad* at = innermostLoad; at && record; at = at->outer_)
        if (at->helper_ == record->GetHelper()) return at;
    return nullptr;
}

std::vector<INode*> MergedNodesInLoad::OfName(const WStr& name) const {
    std::vector<INode*> nodes;
    for (int i = 0; i < merged_.Count(); ++i)
        if (INode* node = merged_[i]; node && WStr(node->GetName()) == name) nodes.push_back(node);
    return nodes;
}

MergedNodesInLoad::Taken MergedNodesInLoad::NodeFor(const RefNode* record) {
    const int ordinal = record->GetNodeOrdinal();
    // Renamed in the file: the binding gives it no other node of its name.
    if (marks_ && marks_->HoldsRenamed(record)) return {true, nullptr};
    if (ordinal < 0) return {};
    const std::vector<INode*> nodes = OfName(record->GetNodeName());
    if (static_cast<std::size_t>(ordinal) >= nodes.size()) {
        // Past the nodes of its name: a renumbered record waits for a node this load does not
        // bring; another takes the first node of its name that none claims (as the binding
        // does for records from files without ordinals).
        if (renumbered_.contains(record)) return {true, nullptr};
        return {};
    }
    INode* node = nodes[static_cast<std::size_t>(ordinal)];
    // Bound already to another record: none is left at its place for it.
    if (RefNode* bound = GetRefNodeOf(node); bound && bound != record) return {true, nullptr};
    return {true, node};
}

MergedNodesInLoad::Taker MergedNodesInLoad::RecordFor(INode* merged) {
    const WStr name(merged->GetName());
    const std::vector<INode*> nodes = OfName(name);
    const auto at = std::find(nodes.begin(), nodes.end(), merged);
    if (at == nodes.end()) return {};
    const int ordinal = static_cast<int>(at - nodes.begin());
    const int count = static_cast<int>(nodes.size());
    RefNode* fallback = nullptr;
    for (int i = 0; i < helper_->NumRefNodes(); ++i) {
        RefNode* record = helper_->GetRefNode(i);
        if (!record || record->GetNode() || !(record->GetNodeName() == name)) continue;
        const int own = record->GetNodeOrdinal();
        if (own == ordinal) return {true, record};
        if (!fallback && !renumbered_.contains(record) && (own < 0 || own >= count))
            fallback = record;
    }
    return {true, fallback};
}
