#include "core/selsets.h"

#include "sdk/namedsel.h"

#include <memory>
#include <vector>

namespace {

struct SelectionSetRecords {
    std::vector<std::unique_ptr<INodeTab>> sets; // null: nothing recorded for the set
    int applied = 1;
};

SelectionSetRecords& Records() {
    static SelectionSetRecords records;
    return records;
}

bool Contains(const INodeTab& nodes, INode* node) {
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] == node) return true;
    return false;
}

} // namespace

int AddNodeToSelectionSetRecord(INode* node, int n) {
    auto& sets = Records().sets;
    if (n < 0 || n >= static_cast<int>(sets.size())) return 0;
    auto& record = sets[static_cast<std::size_t>(n)];
    if (!record) record = std::make_unique<INodeTab>();
    record->Append(1, &node);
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
    SelectionSetRecords& records = Records();
    const int n = std::min(manager->GetNumNamedSelSets(), static_cast<int>(records.sets.size()));
    records.applied = 0;
    if (n < 1) {
        records.applied = 1;
        return;
    }
    for (int i = 0; i < n; ++i) {
        const INodeTab* recorded = records.sets[static_cast<std::size_t>(i)].get();
        if (!recorded) continue;
        INodeTab members;
        for (int j = 0; j < manager->GetNamedSelSetItemCount(i); ++j)
            members.AppendNode(manager->GetNamedSelSetItem(i, j));
        for (int j = 0; j < recorded->Count(); ++j)
            if (!Contains(members, (*recorded)[j])) members.AppendNode((*recorded)[j]);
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

const INodeTab* GetSelectionSetRecord(int n) {
    const auto& sets = Records().sets;
    if (n < 0 || n >= static_cast<int>(sets.size())) return nullptr;
    return sets[static_cast<std::size_t>(n)].get();
}
