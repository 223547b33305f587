#include "core/selsets.h"

#include "sdk/interface.h"
#include "sdk/namedsel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Nodes are recorded by handle: a recorded node may be deleted before the records are applied,
// and a handle of a node that has left the scene finds nothing.
struct SelectionSetRecords {
    std::vector<std::unique_ptr<NodeKeyTab>> sets; // null: nothing recorded for the set
    int applied = 1;
};

SelectionSetRecords& Records() {
    static SelectionSetRecords records;
    return records;
}

} // namespace

int AddNodeToSelectionSetRecord(INode* node, int n) {
    auto& sets = Records().sets;
    if (n < 0 || n >= static_cast<int>(sets.size())) return 0;
    auto& record = sets[static_cast<std::size_t>(n)];
    if (!record) record = std::make_unique<NodeKeyTab>();
    ULONG handle = node ? node->GetHandle() : 0;
    record->Append(1, &handle);
    return 1;
}

void ResetSelectionSetRecords() {
    auto& sets = Records().sets;
    sets.clear();
    if (INamedSelectionSetManager* manager = INamedSelectionSetManager::GetInstance())
        sets.resize(static_cast<std::size_t>(manager->GetNumNamedSelSets()));
}

void ApplySelectionSetRecords() {
    INamedSelectionSetManager* manager = INamedSelectionSetManager::GetInstance();
    if (!manager) return;
    Interface* ip = GetCOREInterface();
    SelectionSetRecords& records = Records();
    const int n = std::min(manager->GetNumNamedSelSets(), static_cast<int>(records.sets.size()));
    records.applied = 0;
    if (n < 1) {
        records.applied = 1;
        return;
    }
    // Each replacement is announced, and a handler may remove sets or records meanwhile: the
    // bounds are checked again on every step.
    for (int i = 0;
         i < n && i < manager->GetNumNamedSelSets() && i < static_cast<int>(records.sets.size());
         ++i) {
        const NodeKeyTab* recorded = records.sets[static_cast<std::size_t>(i)].get();
        if (!recorded) continue;
        INodeTab members;
        for (int j = 0; j < manager->GetNamedSelSetItemCount(i); ++j)
            members.AppendNode(manager->GetNamedSelSetItem(i, j));
        for (int j = 0; j < recorded->Count(); ++j) {
            INode* node = (*recorded)[j] ? ip->GetINodeByHandle((*recorded)[j]) : nullptr;
            if (node) members.AppendNode(node);
        }
        manager->ReplaceNamedSelSet(members, i);
    }
    records.applied = 1;
}

int SelectionSetsApplied() {
    return Records().applied;
}

int NumSelectionSetRecords() {
    return static_cast<int>(Records().sets.size());
}

const NodeKeyTab* GetSelectionSetRecord(int n) {
    const auto& sets = Records().sets;
    if (n < 0 || n >= static_cast<int>(sets.size())) return nullptr;
    return sets[static_cast<std::size_t>(n)].get();
}
