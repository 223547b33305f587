/*
 * Finds where a rig's layer controllers sit in a record owner's path tree, and renumbers or drops
 * the owner's records after the layers have been reordered. A level is found by walking the path
 * sub-anims of a control and keeping the path index of the one that is its rig-layers sub-anim.
 * Records are matched to a level by their path numbers and names, and the number just past the
 * level picks the layer.
 */
#include "types/CATLayerRecords.h"

#include "core/typequeries.h"
#include "records/RefBase.h"
#include "records/unplacedchanges.h"
#include "refanim/RefAnim.h"
#include "refanim/pathview.h"

namespace {

constexpr Class_ID kCATRigControl{0x22d5030, 0x4344191c};

// The level of control's own rig layers; false when it has none.
bool RigLayersLevelOf(Animatable* control, Animatable* parent, const NamePath& names,
                      const Tab<int>& numbers, CATLayerLevel& out) {
    const int sub = CATRigLayersSub(control);
    Animatable* layers = sub >= 0 ? control->SubAnim(sub) : nullptr;
    if (!layers) return false;
    const int count = NumPathSubAnims(control, parent, -1);
    for (int j = 1; j < count; ++j) {
        WStr name;
        // The layers are found among the path sub-anims by identity, and the number stored is j,
        // their position in that path list; the SubAnim index sub serves only to fetch the object.
        if (GetPathSubAnim(control, parent, j, name, -1) != layers) continue;
        out.names = names.Plus(name);
        out.numbers = numbers;
        out.numbers.Append(1, &j);
        return true;
    }
    return false;
}

// Whether the record stands below the level; its layer's number then is numbers[level count].
bool IsBelowLevel(RefAnim& record, const CATLayerLevel& level, Tab<int>& numbers) {
    numbers = record.GetPathByNumber();
    const int depth = level.numbers.Count();
    // A record at the level itself has no layer number, so it is not below. For example, level
    // numbers {2,5} need a record path of at least three numbers.
    if (numbers.Count() <= depth) return false;
    for (int i = 0; i < depth; ++i)
        if (numbers[i] != level.numbers[i]) return false;
    // The numbers are checked first; the names must match as well.
    return record.GetPath().StartsWith(level.names);
}

} // namespace

void CollectCATLayerLevels(Animatable* control, Animatable* parent, const NamePath& names,
                           const Tab<int>& numbers, std::vector<CATLayerLevel>& out) {
    if (!control) return;
    CATLayerLevel level;
    if (RigLayersLevelOf(control, parent, names, numbers, level)) {
        out.push_back(level);
        // A rig node's own controller ends the search; only the rig controller goes on to look at
        // its hubs.
        return;
    }
    if (control->ClassID() != kCATRigControl) return;
    const int count = NumPathSubAnims(control, parent, -1);
    for (int j = 1; j < count; ++j) {
        WStr name;
        Animatable* hub = GetPathSubAnim(control, parent, j, name, -1);
        if (!IsCATControl(hub)) continue;
        Tab<int> hubNumbers = numbers;
        hubNumbers.Append(1, &j);
        // Each hub is a path child of the rig controller, so control becomes the parent and the
        // hub's name and path index extend the level.
        if (RigLayersLevelOf(hub, control, names.Plus(name), hubNumbers, level))
            out.push_back(level);
    }
}

bool HoldsCATLayerChanges(RefBase* owner, const CATLayerLevel& level) {
    if (!owner) return false;
    const Tab<RefAnim*> records = owner->GetRefAnims();
    Tab<int> numbers;
    for (int i = 0; i < records.Count(); ++i) {
        RefAnim* r = records[i];
        if (r && r->TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED) &&
            IsBelowLevel(*r, level, numbers))
            return true;
    }
    return false;
}

void MoveCATLayerRecords(RefBase* owner, const CATLayerLevel& level,
                         const std::vector<int>& places) {
    if (!owner) return;
    const int depth = level.numbers.Count();
    const Tab<RefAnim*> records = owner->GetRefAnims();
    Tab<int> numbers;
    for (int i = 0; i < records.Count(); ++i) {
        RefAnim* r = records[i];
        if (!r || !IsBelowLevel(*r, level, numbers)) continue;
        const int k = numbers[depth] - 1;
        // A number outside the list of places leaves the record as it is.
        if (k < 0 || k >= static_cast<int>(places.size())) continue;
        const int place = places[static_cast<std::size_t>(k)];
        if (place == k) continue;
        if (place < 0) {
            ReportUnkeptTrack(*r, UnkeptTrack::NoPlace);
            owner->DeleteReference(i + 1);
            continue;
        }
        numbers[depth] = place + 1;
        // Only the one number past the level changes; the numbers above it stay as read.
        r->SetPathByNumber(numbers, TRUE);
    }
}
