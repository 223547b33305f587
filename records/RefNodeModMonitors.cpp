// The modifier monitors: when the host reports that the node's stack changed, the record
// compares its entries with the live stack, records what the user added, deleted or replaced,
// and keeps the number paths of the RefAnims below the modifiers pointing at the right ones;
// renames and switches of merged modifiers go into RenamedMods and ToggledMods.
//
// Below the node a modifier's records have the paths ["Mods", name] and [2, number]; numbers
// count from 1 at the bottom of the object-space stack up through the world-space stack.

#include <vector>

#include "core/classtests.h"
#include "core/modstack.h"
#include "core/stringtable.h"
#include "records/ModChangeRestore.h"
#include "records/RefNode.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"

namespace {

// The pipeline top counts as the world-space stack only when it is a world-space derived object;
// otherwise the node has none and null is returned.
IDerivedObject* WorldStackOf(INode* node) {
    IDerivedObject* top = AsDerivedObject(node->GetObjOrWSMRef());
    return top && top->IsWorldSpace() ? top : nullptr;
}

// The derived objects of the object-space chain, from the top down.
std::vector<IDerivedObject*> ObjectLevelsOf(INode* node) {
    std::vector<IDerivedObject*> levels;
    for (IDerivedObject* d = AsDerivedObject(node->GetObjectRef()); d;
         d = AsDerivedObject(d->GetObjRef()))
        levels.push_back(d);
    return levels;
}

// What an entry's modifier stands for in a comparison: a derived object stands for its first
// modifier; anything but a modifier compares unequal to every live modifier.
Animatable* StandsFor(ReferenceTarget* mod) {
    if (IDerivedObject* d = AsDerivedObject(mod)) {
        if (d->NumModifiers() > 0) return d->GetModifier(0);
        return d;
    }
    return AsModifier(mod) ? mod : nullptr;
}

// Packs the three switches into bits: 0x1 enabled, 0x2 in views, 0x4 in render. For example, a
// modifier that is on and renders but is hidden in views gives 0x5.
BYTE TogglesOf(Modifier* mod) {
    return static_cast<BYTE>((mod->IsEnabled() ? 0x1 : 0) | (mod->IsEnabledInViews() ? 0x2 : 0) |
                             (mod->IsEnabledInRender() ? 0x4 : 0));
}

// Separators and entries without a modifier take no stack number, so they are left out of counts.
bool HasModifier(const RefModifier* e) {
    return e && e->Mod && e->State != RefModSeparator;
}

// The records made for added modifiers hear that their owner's stack records are rebuilt.
void RelinkKeptAside(RefBase& owner, const std::vector<RefAnim*>& kept) {
    // A kept record is told only if the owner still lists it. A record removed since it was made
    // is skipped.
    const Tab<RefAnim*> all = owner.GetRefAnims();
    for (RefAnim* r : kept)
        for (int i = 0; i < all.Count(); ++i)
            if (all[i] == r) {
                r->OnOwnerRelinked();
                break;
            }
}

} // namespace

// HoldRefMods comes first so that undo can bring the entries back as they were before either
// monitor edits them. The counts are saved before the monitors overwrite them. When neither count
// changed (a replacement, or nothing structural), resyncing the existing sub-anims is enough.
// Otherwise the tree is rebuilt.
void RefNode::OnModifierStackChanged() {
    HoldRefMods();
    const int ws = WSModCount;
    const int os = OSModCount;
    MonitorWSModifiers();
    // In whole-stack mode the object-space stack is checked as one unit. Once the object-space
    // modifiers are released, they are not monitored at all.
    if (OverriddenFlags & OvrOSStackWhole)
        CheckWholeOSStack();
    else if (!(OverriddenFlags & OvrOSModsReleased))
        MonitorOSModifiers();
    if (ws == WSModCount && os == OSModCount)
        ResyncSubAnims();
    else
        RefreshSubAnimTree();
}

// Entries are listed from the top down, with separators between derived objects, and are walked in
// step with the live levels, also from the top down.
void RefNode::MonitorOSModifiers() {
    INode* node = GetNode();
    if (!node) return;
    const std::vector<IDerivedObject*> levels = ObjectLevelsOf(node);
    const std::size_t numLevels = levels.size();
    int total = 0;
    for (IDerivedObject* d : levels)
        total += d->NumModifiers();

    // The first entry that differs from the live stack (p), with m entries matched above it.
    std::size_t li = 0;
    int j = 0;
    int m = 0;
    int p = -1;
    int stale = -1;
    bool separatorFirst = false;
    Modifier* live = nullptr;
    // li indexes the live level and j the modifier inside it. The walk stops at the first entry
    // that disagrees with the live stack.
    for (int i = 0; i < OSRefMods.Count(); ++i) {
        RefModifier* e = OSRefMods[i];
        if (!e) continue;
        if (e->State == RefModSeparator) {
            // A separator reached while the current live level still has modifiers means that
            // level has grown. The change is placed at the separator.
            if (li < numLevels && j < levels[li]->NumModifiers()) {
                p = i;
                live = levels[li]->GetModifier(j);
                break;
            }
            // The last live level has no level below it, so a separator here matches nothing; it
            // is remembered as stale and removed if a deletion empties the stack.
            if (li + 1 < numLevels) {
                ++li;
                j = 0;
            } else {
                stale = i;
            }
            continue;
        }
        // An entry without a modifier consumes no live modifier.
        if (!e->Mod) continue;
        live = li < numLevels ? levels[li]->GetModifier(j) : nullptr;
        if (!live || StandsFor(e->Mod) != live) {
            p = i;
            break;
        }
        ++m;
        ++j;
    }
    if (p < 0 && total > m) {
        // Everything matched and the live stack goes on below: the rest starts here or, when
        // this level is used up, in a further derived object that needs a separator first.
        p = OSRefMods.Count();
        live = nullptr;
        if (li < numLevels && j < levels[li]->NumModifiers()) {
            live = levels[li]->GetModifier(j);
        } else {
            for (std::size_t k = li + 1; k < numLevels && !live; ++k)
                if (levels[k]->NumModifiers() > 0) live = levels[k]->GetModifier(0);
            separatorFirst = li < numLevels;
        }
    }
    // Nothing differs, so only the count is refreshed.
    if (p < 0) {
        OSModCount = total;
        return;
    }

    if (!(OverriddenFlags & OvrModStackTracked)) SetOverrideFlags(OvrModStackTracked, TRUE, TRUE);
    std::vector<RefAnim*> kept;
    // Numbers count from 1 at the bottom, so the top modifier has number OSModCount + WSModCount.
    // Entries above p are renumbered from the top down, so a record moved to n+1 is never met
    // again as n. Example: OS 3, WS 1, added below the first object-space modifier. The WS records
    // go 4→5, the OS top goes 3→4, and the new modifier gets 3 - 1 + 1 = 3.
    if (total == OSModCount + 1 && live) {
        // One modifier added at p: the ones above it move up by one.
        int number = OSModCount + WSModCount;
        for (int i = 0; i < WSRefMods.Count(); ++i)
            if (RenumberModPaths(WSRefMods[i], number, +1)) --number;
        for (int i = 0; i < p; ++i)
            if (RenumberModPaths(OSRefMods[i], number, +1)) --number;
        InsertOSRefMod(p, live, 0, RefModAdded, nullptr);
        // Inserting the separator at p pushes the new entry below it, so the entry starts the
        // further derived object.
        if (separatorFirst) InsertOSSeparator(p);
        if (IsListedNodeObjectClass(live))
            if (RefAnim* r = AddModifierRefAnim(live, OSModCount - m + 1)) kept.push_back(r);
    } else if (total == OSModCount - 1 && p < OSRefMods.Count()) {
        // The modifier of entry p was deleted: the ones above it move down by one.
        RefModifier* e = OSRefMods[p];
        // The name and index are copied because they are still needed after the entry is removed.
        const WStr name = e->Name;
        const int index = e->Index;
        if (e->State == RefModTracked) {
            auto* gone = new ModDeleted();
            gone->Name = name;
            gone->Index = index;
            DeletedMods.Append(1, &gone);
        }
        RemoveOSRefMod(p);
        // The deleted modifier had number OSModCount - m; for example, with OS 3 and m 1 it is 2.
        // The entries above it then move down from the nearest upwards (3→2, then 4→3), so no two
        // records share a number in between.
        RemoveModRefAnims(name, index, OSModCount - m);
        int number = OSModCount - m + 1;
        for (int i = p - 1; i >= 0; --i)
            if (RenumberModPaths(OSRefMods[i], number, -1)) ++number;
        for (int i = WSRefMods.Count() - 1; i >= 0; --i)
            if (RenumberModPaths(WSRefMods[i], number, -1)) ++number;
        if (stale >= 0 && stale < OSRefMods.Count() && OSRefMods[stale] &&
            OSRefMods[stale]->State == RefModSeparator)
            RemoveOSRefMod(stale);
        // This marks that a deletion was recorded.
        ModsChangePending = 1;
    } else if (total == OSModCount && live && p < OSRefMods.Count() &&
               OSRefMods[p]->State != RefModSeparator) {
        // The modifier of entry p was replaced by another one.
        RefModifier* e = OSRefMods[p];
        if (e->State == RefModTracked) {
            auto* gone = new ModDeleted();
            gone->Name = e->Name;
            gone->Index = e->Index;
            DeletedMods.Append(1, &gone);
        }
        // The entries are held again so that the state change below can be undone.
        HoldRefMods();
        e->State = RefModAdded;
        SetOSModReference(p, live);
        RemoveModRefAnims(e->Name, e->Index, OSModCount - m);
    } else {
        // A change the cases above cannot explain hands the whole object-space stack to this
        // record.
        TakeOverWholeOSStack();
    }
    RelinkKeptAside(*this, kept);
    OSModCount = total;
}

// This mirrors the object-space monitor for the single world-space derived object. World-space
// numbers come above all OSModCount object-space ones.
void RefNode::MonitorWSModifiers() {
    INode* node = GetNode();
    if (!node) return;
    IDerivedObject* ws = WorldStackOf(node);
    const int n = ws ? ws->NumModifiers() : 0;

    int j = 0;
    int m = 0;
    int p = -1;
    Modifier* live = nullptr;
    for (int i = 0; i < WSRefMods.Count(); ++i) {
        RefModifier* e = WSRefMods[i];
        if (!e || !e->Mod) continue;
        live = j < n ? ws->GetModifier(j) : nullptr;
        if (!live || StandsFor(e->Mod) != live) {
            p = i;
            break;
        }
        ++m;
        ++j;
    }
    if (p < 0 && n > m) {
        p = WSRefMods.Count();
        live = ws->GetModifier(j);
    }
    if (p < 0) {
        WSModCount = n;
        return;
    }

    if (!(OverriddenFlags & OvrModStackTracked)) SetOverrideFlags(OvrModStackTracked, TRUE, TRUE);
    std::vector<RefAnim*> kept;
    if (n == WSModCount + 1 && live) {
        int number = OSModCount + WSModCount;
        for (int i = 0; i < p; ++i)
            if (RenumberModPaths(WSRefMods[i], number, +1)) --number;
        InsertWSRefMod(p, live, 0, RefModAdded, nullptr);
        if (IsListedNodeObjectClass(live))
            if (RefAnim* r = AddModifierRefAnim(live, WSModCount + 1 + OSModCount - m))
                kept.push_back(r);
    } else if (n == WSModCount - 1 && p < WSRefMods.Count()) {
        RefModifier* e = WSRefMods[p];
        const WStr name = e->Name;
        const int index = e->Index;
        if (e->State == RefModTracked) {
            auto* gone = new ModDeleted();
            gone->Name = name;
            gone->Index = index;
            DeletedMods.Append(1, &gone);
        }
        RemoveWSRefMod(p);
        // The deleted modifier had number OSModCount + WSModCount - m.
        RemoveModRefAnims(name, index, OSModCount + WSModCount - m);
        int number = WSModCount + 1 + OSModCount - m;
        for (int i = p - 1; i >= 0; --i)
            if (RenumberModPaths(WSRefMods[i], number, -1)) ++number;
        ModsChangePending = 1;
    } else if (n == WSModCount && live && p < WSRefMods.Count()) {
        RefModifier* e = WSRefMods[p];
        if (e->State == RefModTracked) {
            auto* gone = new ModDeleted();
            gone->Name = e->Name;
            gone->Index = e->Index;
            DeletedMods.Append(1, &gone);
        }
        HoldRefMods();
        e->State = RefModAdded;
        SetWSModReference(p, live);
        RemoveModRefAnims(e->Name, e->Index, OSModCount + WSModCount - m);
    } else {
        // Several changes at once: the world-space entries are made anew.
        for (int i = WSRefMods.Count() - 1, k = 0; i >= 0; --i) {
            const RefModifier* e = WSRefMods[i];
            if (e && e->Mod) RemoveModRefAnims(e->Name, e->Index, OSModCount + 1 + k++);
        }
        for (int i = WSRefMods.Count() - 1; i >= 0; --i) {
            const RefModifier* e = WSRefMods[i];
            if (e && e->State == RefModTracked) {
                auto* gone = new ModDeleted();
                gone->Name = e->Name;
                gone->Index = e->Index;
                DeletedMods.Append(1, &gone);
            }
            RemoveWSRefMod(i);
        }
        for (int i = 0; i < n; ++i)
            AppendWSRefMod(ws->GetModifier(i), 0, RefModAdded, nullptr);
    }
    RelinkKeptAside(*this, kept);
    WSModCount = n;
}

// ---- Renames and switches ----------------------------------------------------------------------

void RefNode::RecordModToggles(Tab<RefModifier*>& list, int i) {
    RefModifier* r = list[i];
    Modifier* mod = r ? AsModifier(r->Mod) : nullptr;
    if (!mod || r->State == RefModAdded) return;
    const BYTE now = TogglesOf(mod);
    if (now == r->Toggles) return;
    if (theHold.Holding())
        theHold.Put(new ModChangeRestore(this, &list == &WSRefMods, r->Name, r->Index));
    ModChangedToggles* entry = nullptr;
    for (int k = 0; k < ToggledMods.Count() && !entry; ++k)
        if (ToggledMods[k] && ToggledMods[k]->Name == r->Name && ToggledMods[k]->Index == r->Index)
            entry = ToggledMods[k];
    if (!entry) {
        // Undoable like the entry: an undone first switch leaves the record as it was.
        SetFlagIfClear(OvrModStackTracked);
        entry = new ModChangedToggles();
        entry->Name = r->Name;
        entry->Index = r->Index;
        ToggledMods.Append(1, &entry);
    }
    entry->Toggles = now;
    r->Toggles = now;
}

// Entry names stay as merged. RenamedMods maps the merged name to the name now.
void RefNode::RecordModRename(Tab<RefModifier*>& list, int i) {
    RefModifier* r = list[i];
    Modifier* mod = r ? AsModifier(r->Mod) : nullptr;
    if (!mod || r->State == RefModAdded) return;
    const WStr now = GetModifierName(mod);
    const WStr old = r->Name;
    ModChangedName* entry = nullptr;
    for (int k = 0; k < RenamedMods.Count() && !entry; ++k)
        if (RenamedMods[k] && RenamedMods[k]->Name == old && RenamedMods[k]->Index == r->Index)
            entry = RenamedMods[k];
    // A rename back to the merged name still has to take the entry and the paths back.
    if (now == old && !entry) return;
    // A repeat of the current rename changes nothing.
    if (entry && entry->NewName == now) return;
    ModChangeRestore* restore = nullptr;
    if (theHold.Holding()) {
        restore = new ModChangeRestore(this, &list == &WSRefMods, r->Name, r->Index);
        theHold.Put(restore);
    }
    // The paths carry the last name given, which is entry->NewName once an entry exists.
    WStr previous = old;
    if (entry) {
        previous = entry->NewName;
    } else {
        SetFlagIfClear(OvrModStackTracked);
        entry = new ModChangedName();
        entry->Name = old;
        entry->Index = r->Index;
        RenamedMods.Append(1, &entry);
    }
    entry->NewName = now;
    RenameModifierPaths(list, i, previous, now, restore);
}

// The number is the total less the modifiers above. Example: OS 3, WS 2, an object-space entry
// with one real entry above it gives above = 2 + 1 = 3, so the number is 5 - 3 = 2.
void RefNode::RenameModifierPaths(Tab<RefModifier*>& list, int i, const WStr& previous,
                                  const WStr& now, ModChangeRestore* restore) {
    // The modifier's number: the modifiers above it counted down from the top.
    int above = 0;
    const bool worldSpace = &list == &WSRefMods;
    // For a world-space entry only the world-space entries above it count. For an object-space
    // entry every world-space entry counts.
    for (int k = 0; k < WSRefMods.Count() && (!worldSpace || k < i); ++k)
        if (HasModifier(WSRefMods[k])) ++above;
    if (!worldSpace)
        for (int k = 0; k < i; ++k)
            if (HasModifier(OSRefMods[k])) ++above;
    const int number = OSModCount + WSModCount - above;

    const Tab<RefAnim*> all = GetRefAnims();
    for (int k = 0; k < all.Count(); ++k) {
        RefAnim* a = all[k];
        if (!a) continue;
        const Tab<int> numbers = a->GetPathByNumber();
        NamePath names = a->GetPath();
        // Only records under the modifier path [2, number] that still carry the previous name are
        // renamed.
        if (numbers.Count() < 2 || names.Count() < 2 || numbers[0] != 2 || numbers[1] != number ||
            names[1] != previous)
            continue;
        names.Set(1, now);
        a->SetPath(names);
        if (restore) restore->AddMovedPath(a, previous, now);
    }
}

// ---- Whole-stack mode --------------------------------------------------------------------------

void RefNode::TakeOverWholeOSStack() {
    // Each object-space modifier's records go, numbered from 1 at the bottom entry upwards. The
    // base object's subtree is then recorded under the path [4] with the loaded base-object name.
    if (!(OverriddenFlags & OvrModStackTracked)) SetOverrideFlags(OvrModStackTracked, TRUE, TRUE);
    SetOverrideFlags(OvrOSStackWhole, TRUE, TRUE);
    for (int i = OSRefMods.Count() - 1, k = 0; i >= 0; --i) {
        const RefModifier* e = OSRefMods[i];
        if (HasModifier(e)) RemoveModRefAnims(e->Name, e->Index, ++k);
    }
    if (INode* node = GetNode()) {
        NamePath names;
        const WStr bo(LoadResourceString(IDS_PATH_BO));
        names.Append(1, &bo);
        Tab<int> numbers;
        const int four = 4;
        numbers.Append(1, &four);
        AddRefAnimsForSubTree(GetNodeBaseObject(node), node, names, numbers, TRUE, TRUE);
    }
    ReleaseWholeOSStack();
}

void RefNode::ReleaseWholeOSStack() {
    INode* node = GetNode();
    if (!node) return;
    // The entries are held before being cleared, so undo can restore them.
    HoldRefMods();
    while (OSRefMods.Count() > 0)
        RemoveOSRefMod(OSRefMods.Count() - 1);
    // One whole-stack entry replaces all the others and refers to the top of the object-space
    // pipeline.
    auto* whole = new RefModifier();
    whole->State = RefModWholeStack;
    whole->Name = WStr(L"fullOS");
    OSRefMods.Append(1, &whole);
    if (Object* obj = node->GetObjectRef()) SetOSModReference(0, obj);
    RecountOSModifiers();
    RefreshSubAnimTree();
}

void RefNode::RecountOSModifiers() {
    INode* node = GetNode();
    if (!node) return;
    const std::vector<IDerivedObject*> levels = ObjectLevelsOf(node);
    // Every modifier of every object-space level is counted.
    OSModCount = 0;
    for (IDerivedObject* d : levels)
        OSModCount += d->NumModifiers();
    std::vector<RefAnim*> kept;
    for (IDerivedObject* d : levels)
        for (int i = 0; i < d->NumModifiers(); ++i) {
            Modifier* mod = d->GetModifier(i);
            if (!mod || !IsListedNodeObjectClass(mod)) continue;
            if (FindRefAnim(mod, ModPathNumbers(OSModCount))) continue;
            if (RefAnim* r = AddModifierRefAnim(mod, OSModCount)) kept.push_back(r);
        }
    RelinkKeptAside(*this, kept);
}

// The return is 1 whenever the entry stands for a modifier, whether or not any record matched.
// Callers step the number once per such entry. Separators, empty entries and empty derived objects
// give 0 and leave it as it is.
int RefNode::RenumberModPaths(RefModifier* entry, int number, int delta) {
    if (!entry || !entry->Mod) return 0;
    Animatable* stands = entry->Mod;
    if (IDerivedObject* d = AsDerivedObject(stands)) {
        if (d->NumModifiers() == 0) return 0;
        stands = d->GetModifier(0);
    }
    Modifier* mod = AsModifier(stands);
    if (!mod) return 0;
    // Records are matched by the modifier's current name together with the old number.
    const WStr name = GetModifierName(mod);
    const Tab<RefAnim*> all = GetRefAnims();
    for (int k = 0; k < all.Count(); ++k) {
        RefAnim* a = all[k];
        if (!a) continue;
        Tab<int> numbers = a->GetPathByNumber();
        const NamePath names = a->GetPath();
        if (numbers.Count() < 2 || names.Count() < 2 || numbers[0] != 2 || numbers[1] != number ||
            names[1] != name)
            continue;
        numbers[1] = number + delta;
        a->SetPathByNumber(numbers, TRUE);
    }
    return 1;
}
