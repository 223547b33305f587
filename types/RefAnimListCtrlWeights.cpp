// The list-controller record's weights: the weight the user gave an item is kept with the item
// (a referenced item by its name and position in the referenced list, an inserted one in its
// entry), so that it follows the item wherever the file or the user moves it. The record of the
// list's weights block knows a weight by its position only and writes it there at a reload; the
// list record writes the weights after it, every item's own or else the file's.

#include <algorithm>

#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/listcontrol.h"
#include "types/ListItemMatch.h"
#include "types/RefAnimListCtrl.h"

namespace {

// The list's weights block: its last sub-animatable, a parameter block whose first parameter
// is the table of the items' weights.
IParamBlock2* ListWeightsBlock(Animatable* list) {
    const int last = list ? list->NumSubs() - 1 : -1;
    Animatable* sub = last >= 0 ? list->SubAnim(last) : nullptr;
    return sub && sub->SuperClassID() == SCLASS_PARAMBLOCK2 ? static_cast<IParamBlock2*>(sub)
                                                            : nullptr;
}

bool ListWeightAt(IParamBlock2* block, int i, float& weight) {
    if (!block || block->NumParams() < 1) return false;
    const ParamID id = block->IndextoID(0);
    if (i < 0 || i >= block->Count(id)) return false;
    Interval valid = FOREVER;
    return block->GetValue(id, 0, weight, valid, i) != FALSE;
}

void SetListWeightAt(IParamBlock2* block, int i, float weight) {
    if (!block || block->NumParams() < 1) return;
    const ParamID id = block->IndextoID(0);
    if (i >= 0 && i < block->Count(id)) block->SetValue(id, 0, weight, i);
}

} // namespace

bool RefAnimListCtrl::ReadWeight(Animatable* list, int i, float& weight) {
    return ListWeightAt(ListWeightsBlock(list), i, weight);
}

void RefAnimListCtrl::SeeWeights(Animatable* list) {
    for (std::size_t i = 0; i < Tables.monitored.size(); ++i) {
        MonitoredCtrl& e = Tables.monitored[i];
        e.weightSeen = ReadWeight(list, static_cast<int>(i), e.weight);
    }
}

void RefAnimListCtrl::SetFileItemWeight(const MonitoredCtrl& e, bool keep, float weight) {
    const WStr name = FileNameOf(e);
    auto found =
        std::find_if(Tables.weighted.begin(), Tables.weighted.end(),
                     [&](const WeightedCtrl& w) { return w.index == e.index && w.name == name; });
    if (!keep) {
        if (found != Tables.weighted.end()) Tables.weighted.erase(found);
    } else if (found != Tables.weighted.end()) {
        found->weight = weight;
    } else {
        Tables.weighted.push_back({name, e.index, weight});
    }
}

void RefAnimListCtrl::RecordWeights() {
    if (TestOverriddenFlag(REFANIM_REPLACED)) return;
    IListControl* list = List();
    IParamBlock2* block = ListWeightsBlock(Anim);
    const int n = list ? list->GetListCount() : -1;
    if (!list || !block || block->NumParams() < 1 ||
        n != static_cast<int>(Tables.monitored.size()) || block->Count(block->IndextoID(0)) != n)
        return;
    for (int i = 0; i < n; ++i)
        if (list->GetSubCtrl(i) != Tables.monitored[static_cast<std::size_t>(i)].ctrl) return;
    ListCtrlRestore* restore = nullptr;
    for (int i = 0; i < n; ++i) {
        MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(i)];
        float w = 0.0f;
        if (!ListWeightAt(block, i, w)) continue;
        const bool changed = e.weightSeen && w != e.weight;
        if (changed && !restore && theHold.Holding()) {
            // The tables before the first change; the record's undo puts them back.
            restore = new ListCtrlRestore(this);
            theHold.Put(restore);
        }
        e.weight = w;
        e.weightSeen = true;
        if (!changed) continue;
        if (e.addedIndex >= 0) {
            if (e.addedIndex < static_cast<int>(Tables.added.size())) {
                AddedCtrl& a = Tables.added[static_cast<std::size_t>(e.addedIndex)];
                a.weighted = true;
                a.weight = w;
            }
        } else {
            SetFileItemWeight(e, true, w);
        }
    }
}

const float* RefAnimListCtrl::RecordedWeight(const MonitoredCtrl& e) const {
    if (e.addedIndex >= 0) {
        if (e.addedIndex >= static_cast<int>(Tables.added.size())) return nullptr;
        const AddedCtrl& a = Tables.added[static_cast<std::size_t>(e.addedIndex)];
        return a.weighted ? &a.weight : nullptr;
    }
    const WStr name = FileNameOf(e);
    for (const WeightedCtrl& w : Tables.weighted)
        if (w.index == e.index && w.name == name) return &w.weight;
    return nullptr;
}

void RefAnimListCtrl::RebaseWeights(Animatable* list, const ListItemMatch& match,
                                    const std::vector<WStr>& reloaded, std::vector<WStr>& alike,
                                    std::vector<WStr>& renamedInFile) {
    std::vector<WeightedCtrl> kept;
    for (const WeightedCtrl& w : Tables.weighted) {
        if (match.RenamedAlike(w.name, w.index)) {
            renamedInFile.push_back(w.name);
            continue;
        }
        const int x = match.Find(w.name, w.index);
        if (match.Alike(w.name, w.index)) alike.push_back(w.name);
        if (x < 0) {
            if (!match.Knows(w.name, w.index)) kept.push_back(w);
            continue;
        }
        // An item the user deleted has no weight to keep.
        const bool live =
            std::any_of(Tables.monitored.begin(), Tables.monitored.end(),
                        [x](const MonitoredCtrl& m) { return m.addedIndex < 0 && m.index == x; });
        if (live) kept.push_back({reloaded[static_cast<std::size_t>(x)], x, w.weight});
    }
    Tables.weighted = std::move(kept);
    // What the file gives each item, before any record of the load writes into the block.
    SeeWeights(list);
    WeightsPending = true;
    RegisterWithHelper();
}

void RefAnimListCtrl::AfterOverride() {
    if (!WeightsPending) return;
    WeightsPending = false;
    IParamBlock2* block = ListWeightsBlock(Anim);
    IListControl* list = List();
    if (!block || !list || list->GetListCount() != static_cast<int>(Tables.monitored.size()))
        return;
    for (int k = 0; k < list->GetListCount(); ++k) {
        MonitoredCtrl& e = Tables.monitored[static_cast<std::size_t>(k)];
        float now = 0.0f;
        if (!e.weightSeen || !ReadWeight(Anim, k, now)) continue;
        const float* recorded = RecordedWeight(e);
        if (!recorded && !WeightsByItem && now != e.weight) {
            // A shot that kept the weights by position: the weights block's record wrote this
            // one where the earlier versions put it; from now on it is the item's.
            if (e.addedIndex < 0) {
                SetFileItemWeight(e, true, now);
            } else {
                AddedCtrl& a = Tables.added[static_cast<std::size_t>(e.addedIndex)];
                a.weighted = true;
                a.weight = now;
            }
            recorded = RecordedWeight(e);
        }
        const float wanted = recorded ? *recorded : e.weight;
        if (now != wanted) SetListWeightAt(block, k, wanted);
    }
    WeightsByItem = true;
    SeeWeights(Anim);
}
