#include "helper/filemarks.h"

#include "core/sequencepair.h"
#include "helper/TorvanesHelper.h"
#include "helper/nestedordinals.h"
#include "helper/nestedrefs.h"
#include "records/RefNode.h"
#include "sdk/matrix3.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// The load that brings a node: the holder's own, or a nested reference's (its index).
constexpr int kOwnLoad = -1;

// A place read back from a file may differ from the one written in the last bits of a float.
std::uint64_t RoundedPlace(float value) {
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(value) * 100.0));
}

int LoadOfOrdinal(const Claims* loads, int ordinal) {
    if (!loads) return kOwnLoad;
    const auto found = loads->entryOf.find(ordinal);
    return found == loads->entryOf.end() ? kOwnLoad : found->second;
}

// The nodes (ordinal and mark) and the records of one name that one load counts.
struct MarkGroup {
    std::vector<std::pair<int, const NodeFileMark*>> nodes;
    std::vector<RefNode*> records;
};

void PairGroup(MarkGroup& group) {
    std::stable_sort(group.records.begin(), group.records.end(),
                     [](const RefNode* a, const RefNode* b) {
                         return a->GetNodeOrdinal() < b->GetNodeOrdinal();
                     });
    const std::size_t records = group.records.size();
    std::vector<int> target(records, -1);
    std::vector<bool> taken(group.nodes.size(), false);
    for (const int tier : {4, 3, 2, 1})
        for (std::size_t r = 0; r < records; ++r) {
            if (target[r] >= 0) continue;
            const RefNode* record = group.records[r];
            // Among equal candidates the node at the record's own ordinal, else the first.
            int best = -1;
            for (std::size_t n = 0; n < group.nodes.size(); ++n) {
                if (taken[n] || MarkAgreement(record, *group.nodes[n].second) < tier) continue;
                if (best < 0 || group.nodes[n].first == record->GetNodeOrdinal())
                    best = static_cast<int>(n);
            }
            if (best < 0) continue;
            taken[static_cast<std::size_t>(best)] = true;
            target[r] = group.nodes[static_cast<std::size_t>(best)].first;
        }
    // The ordinals the records held, less those the paired records take, go to the others: each
    // keeps its own while it is free, the rest take what is left in order.
    std::multiset<int> left;
    for (const RefNode* record : group.records)
        left.insert(record->GetNodeOrdinal());
    for (const int ordinal : target)
        if (const auto at = left.find(ordinal); ordinal >= 0 && at != left.end()) left.erase(at);
    std::vector<std::size_t> moved;
    for (std::size_t r = 0; r < records; ++r) {
        if (target[r] >= 0) continue;
        const auto own = left.find(group.records[r]->GetNodeOrdinal());
        if (own != left.end()) {
            target[r] = *own;
            left.erase(own);
        } else {
            moved.push_back(r);
        }
    }
    for (const std::size_t r : moved) {
        if (left.empty()) break;
        target[r] = *left.begin();
        left.erase(left.begin());
    }
    for (std::size_t r = 0; r < records; ++r)
        if (target[r] >= 0) group.records[r]->SetNodeOrdinal(target[r]);
}

} // namespace

NodeFileMark FileMarkOf(INode* node, INode* base) {
    NodeFileMark mark;
    if (!node) return mark;
    const TimeValue t = GetCOREInterface()->GetTime();
    if (INode* parent = node->GetParentNode(); parent && !parent->IsRootNode())
        mark.parent = WStr(parent->GetName());
    Matrix3 place = node->GetNodeTM(t);
    if (base && !base->IsRootNode()) place = place * Inverse(base->GetNodeTM(t));
    const Point3 at = place.GetTrans();
    std::uint64_t digest = 0;
    for (const float value : {at.x, at.y, at.z})
        digest = MixValues(digest, RoundedPlace(value));
    mark.place = digest;
    mark.color = node->GetWireColor();
    return mark;
}

void SetFileMark(RefNode* record, const NodeFileMark& mark) {
    if (!record) return;
    record->FileParentName = mark.parent;
    record->FilePlace = mark.place;
    record->FileColor = mark.color;
    record->FileMarkOfDroppedNested = false;
}

int MarkAgreement(const RefNode* record, const NodeFileMark& mark) {
    if (!record || record->FilePlace == 0 || mark.place == 0) return -1;
    return (record->FileParentName == mark.parent ? 2 : 0) +
           (record->FilePlace == mark.place ? 1 : 0) + (record->FileColor == mark.color ? 1 : 0);
}

bool MarksDisagree(const RefNode* record, const NodeFileMark& mark) {
    return MarkAgreement(record, mark) == 0;
}

namespace {

std::wstring MarkKey(const WStr& parent, std::uint64_t place, DWORD color) {
    return parent.str() + L'\n' + std::to_wstring(place) + L'\n' + std::to_wstring(color);
}

} // namespace

FileMarkSet::FileMarkSet(const Tab<INode*>& merged, const std::vector<NodeFileMark>& marks) {
    for (int i = 0; i < merged.Count() && static_cast<std::size_t>(i) < marks.size(); ++i) {
        const NodeFileMark& mark = marks[static_cast<std::size_t>(i)];
        if (merged[i] && merged[i]->GetName() && mark.place != 0)
            namesOf_[MarkKey(mark.parent, mark.place, mark.color)].push_back(
                WStr(merged[i]->GetName()));
    }
}

bool FileMarkSet::HoldsRenamed(const RefNode* record) const {
    if (!record || record->FilePlace == 0) return false;
    const auto found =
        namesOf_.find(MarkKey(record->FileParentName, record->FilePlace, record->FileColor));
    if (found == namesOf_.end()) return false;
    for (const WStr& name : found->second)
        if (!(name == record->GetNodeName())) return true;
    return false;
}

void PairByFileMarks(TorvanesHelper* helper, const Tab<INode*>& merged,
                     const std::vector<NodeFileMark>& marks,
                     const std::vector<NestedReference>& current) {
    const ClaimsByName loads = ClaimsOf(current);
    // The groups: by name, then by load.
    std::unordered_map<std::wstring, std::map<int, MarkGroup>> groups;
    std::unordered_map<std::wstring, int> seen;
    for (int i = 0; i < merged.Count() && static_cast<std::size_t>(i) < marks.size(); ++i) {
        INode* node = merged[i];
        if (!node || !node->GetName()) continue;
        const std::wstring name = node->GetName();
        const int ordinal = seen[name]++;
        const auto found = loads.find(name);
        const Claims* of = found == loads.end() ? nullptr : &found->second;
        if (of && of->unknown) continue;
        groups[name][LoadOfOrdinal(of, ordinal)].nodes.emplace_back(
            ordinal, &marks[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (!record || record->IsNodeLoaded() || record->GetNodeOrdinal() < 0) continue;
        const auto ofName = groups.find(record->GetNodeName().str());
        if (ofName == groups.end()) continue;
        const auto found = loads.find(ofName->first);
        const int load = LoadOfOrdinal(found == loads.end() ? nullptr : &found->second,
                                       record->GetNodeOrdinal());
        if (const auto group = ofName->second.find(load); group != ofName->second.end())
            group->second.records.push_back(record);
    }
    for (auto& [name, ofName] : groups)
        for (auto& [load, group] : ofName)
            if (group.nodes.size() >= 2 || group.records.size() >= 2) PairGroup(group);
}
