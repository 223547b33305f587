#include "records/unplacedchanges.h"

#include <algorithm>
#include <vector>

#include "core/modstack.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "records/MergedModifierNames.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "sdk/control.h"
#include "sdk/mxs.h"

namespace {

// The bits of a record's state that stand for the user's own changes.
constexpr BYTE kUserChangeBits = REFANIM_REPLACED | REFANIM_MODIFIED | REFANIM_ADDED |
                                 REFANIM_REMOVED | REFANIM_RENAMED | REFANIM_TOGGLED;

bool Holds(const std::vector<WStr>& names, const WStr& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void AddOnce(std::vector<WStr>& names, const WStr& name) {
    if (!Holds(names, name)) names.push_back(name);
}

WStr ReferenceName(TorvanesHelper* helper) {
    return helper ? helper->GetNodeName() : WStr(L"-");
}

void PrintUnplacedLine(const WStr& text) {
    the_listener->edit_stream->printf(L"%s\n", text.data());
    the_listener->edit_stream->flush();
}

// The merged stack's modifier names of the node, world space and object space.
std::vector<WStr> MergedModifierNamesOf(INode* node) {
    std::vector<WStr> merged;
    for (IDerivedObject* d = node ? AsDerivedObject(node->GetObjOrWSMRef()) : nullptr; d;
         d = AsDerivedObject(d->GetObjRef()))
        for (int i = 0; i < d->NumModifiers(); ++i)
            if (Modifier* mod = d->GetModifier(i)) merged.push_back(MergedModifierNames::Of(mod));
    return merged;
}

// A record's track as the user knows it: the levels of its path, the pseudo levels by what they
// stand for ("TM/Position" is "Transform/Position").
WStr TrackName(RefAnim& record) {
    WStr name;
    for (int i = 0; i < record.GetPathSize(); ++i) {
        WStr item = record.GetPathItem(i);
        if (item == WStr(LoadResourceString(IDS_PATH_TM)))
            item = L"Transform";
        else if (item == WStr(LoadResourceString(IDS_PATH_BO)))
            item = L"Object";
        else if (item == WStr(LoadResourceString(IDS_PATH_MODS)))
            item = L"Modifiers";
        if (i > 0) name += L"/";
        name += item;
    }
    return name;
}

} // namespace

void ReportUnplacedModifierChanges(RefNode& record, INode* node) {
    if (!node) return;
    // The names the file gave the merged stack's modifiers, world space and object space.
    const std::vector<WStr> merged = MergedModifierNamesOf(node);

    std::vector<WStr> unplaced;
    // Names of the user's own modifiers, and the user's names of renamed ones: the records
    // below them are placed with their modifier or its rename entry.
    std::vector<WStr> ownNames;
    for (const Tab<RefModifier*>* list : {&record.OSRefMods, &record.WSRefMods})
        for (int i = 0; i < list->Count(); ++i)
            if (const RefModifier* e = (*list)[i]; e && e->State == RefModAdded)
                ownNames.push_back(e->Name);
    for (int i = 0; i < record.RenamedMods.Count(); ++i)
        if (const ModChangedName* e = record.RenamedMods[i]) {
            ownNames.push_back(e->NewName);
            if (!Holds(merged, e->Name)) AddOnce(unplaced, e->Name);
        }
    for (int i = 0; i < record.ToggledMods.Count(); ++i)
        if (const ModChangedToggles* e = record.ToggledMods[i]; e && !Holds(merged, e->Name))
            AddOnce(unplaced, e->Name);
    for (int i = 0; i < record.DeletedMods.Count(); ++i)
        if (const ModDeleted* e = record.DeletedMods[i]; e && !Holds(merged, e->Name))
            AddOnce(unplaced, e->Name);

    // Records below a modifier: the path's first level is the node's stack, the second the
    // modifier's name.
    const WStr modsName(LoadResourceString(IDS_PATH_MODS));
    const Tab<RefAnim*> records = record.GetRefAnims();
    for (int i = 0; i < records.Count(); ++i) {
        RefAnim* r = records[i];
        if (!r || r->GetPathSize() < 2 || !(r->GetPathItem(0) == modsName) ||
            !r->TestOverriddenFlag(kUserChangeBits))
            continue;
        const WStr name = r->GetPathItem(1);
        if (!Holds(merged, name) && !Holds(ownNames, name)) AddOnce(unplaced, name);
    }

    for (const WStr& name : unplaced)
        PrintUnplacedLine(WStr(L"Torvanes: the reference ") + ReferenceName(record.GetHelper()) +
                          L" has no modifier " + name + L" on " + node->GetName() +
                          L" any more: its local changes were not applied");
}

bool HoldsUserChanges(RefNode& record, const NamePath& names, const Tab<int>& numbers) {
    const Tab<RefAnim*> records = record.GetRefAnims();
    for (int i = 0; i < records.Count(); ++i) {
        RefAnim* r = records[i];
        if (!r || !r->TestOverriddenFlag(kUserChangeBits)) continue;
        const NamePath path = r->GetPath();
        const Tab<int> at = r->GetPathByNumber();
        if (!path.StartsWith(names) || at.Count() < numbers.Count()) continue;
        bool same = true;
        for (int k = 0; k < numbers.Count() && same; ++k)
            same = at[k] == numbers[k];
        if (same) return true;
    }
    return false;
}

void ReportGoneModifier(RefNode& record, INode* node, const WStr& name) {
    if (!node) return;
    PrintUnplacedLine(WStr(L"Torvanes: the reference ") + ReferenceName(record.GetHelper()) +
                      L" has no modifier " + name + L" on " + node->GetName() +
                      L" any more: its local changes were not applied");
}

void ReportAlikeModifiers(RefNode& record, INode* node, const WStr& name) {
    if (!node) return;
    PrintUnplacedLine(WStr(L"Torvanes: the reference ") + ReferenceName(record.GetHelper()) +
                      L" cannot tell the modifiers " + name + L" on " + node->GetName() +
                      L" apart any more: the local changes to one of them were not applied");
}

// Where a record's track lives, for a listener line: its node, else its material.
static WStr PlaceOf(INode* node, RefBase* owner) {
    if (node) return node->GetName();
    if (auto* material = dynamic_cast<RefMaterial*>(owner)) return material->GetMaterialName();
    return L"-";
}

void ReportAlikeListItems(RefAnim& record, const WStr& name) {
    INode* node = record.GetOwnerNodeData();
    RefBase* owner = record.GetOwner();
    const WStr where = PlaceOf(node, owner);
    PrintUnplacedLine(
        WStr(L"Torvanes: the reference ") + ReferenceName(owner ? owner->GetHelper() : nullptr) +
        L" cannot tell the list items " + name + L" of the track " + TrackName(record) + L" on " +
        where + L" apart any more: the local changes to one of them were not applied");
}

void ReportRenamedListItem(RefAnim& record, const WStr& name) {
    INode* node = record.GetOwnerNodeData();
    RefBase* owner = record.GetOwner();
    PrintUnplacedLine(WStr(L"Torvanes: the reference ") +
                      ReferenceName(owner ? owner->GetHelper() : nullptr) + L" has no list item " +
                      name + L" of the track " + TrackName(record) + L" on " +
                      PlaceOf(node, owner) + L" any more: its local changes were not applied");
}

void ReportUnplacedMaterials(TorvanesHelper* helper, const Tab<Mtl*>& loaded) {
    if (!helper) return;
    std::vector<WStr> unplaced;
    for (int i = 0; i < helper->NumRefMaterials(); ++i) {
        RefMaterial* record = helper->GetRefMaterial(i);
        if (!record || !record->HasOverrides()) continue;
        // A record not bound by this load still holds its old material, or none.
        ReferenceTarget* target = record->GetTarget();
        bool bound = false;
        for (int k = 0; k < loaded.Count() && !bound && target; ++k)
            bound = loaded[k] == target;
        if (!bound) AddOnce(unplaced, record->GetMaterialName());
    }
    for (const WStr& name : unplaced)
        PrintUnplacedLine(WStr(L"Torvanes: the reference ") + ReferenceName(helper) +
                          L" has no material " + name +
                          L" any more: its local changes were not applied");
}

void ReportUnkeptTrack(RefAnim& record, UnkeptTrack why) {
    Animatable* anim = record.GetAnim();
    if (!anim || !anim->GetInterface(I_CONTROL) ||
        !record.TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED) || record.GetPathSize() < 1)
        return;
    INode* node = record.GetOwnerNodeData();
    const WStr modsName(LoadResourceString(IDS_PATH_MODS));
    if (why == UnkeptTrack::NoPlace && node && record.GetPathSize() >= 2 &&
        record.GetPathItem(0) == modsName &&
        !Holds(MergedModifierNamesOf(node), record.GetPathItem(1)))
        return;
    RefBase* owner = record.GetOwner();
    const WStr where = PlaceOf(node, owner);
    PrintUnplacedLine(
        WStr(L"Torvanes: the reference ") + ReferenceName(owner ? owner->GetHelper() : nullptr) +
        L" cannot keep the local animation of the track " + TrackName(record) + L" on " + where +
        (why == UnkeptTrack::OtherKind ? L": the file gave the track a controller of another kind"
                                       : L": the file no longer has the track there"));
}
