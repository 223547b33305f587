// The node record's modifier lists: making, inserting, replacing and dropping entries, the
// references they hold, the copies the undo record installs, and the small questions the
// collect, override, monitor and reset code ask of them.

#include "core/EmptyBaseObject.h"
#include "core/holdsuspended.h"
#include "core/modstack.h"
#include "core/stringtable.h"
#include "records/RefModsRestore.h"
#include "records/RefNode.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"

namespace {

// Deletes each entry (null entries included) and then sets the count to zero, so the list owns
// what it holds and is empty afterwards; callers must not keep pointers to the freed entries.
template <class T> void FreeAll(Tab<T*>& list) {
    for (int i = 0; i < list.Count(); ++i)
        delete list[i];
    list.ZeroCount();
}

} // namespace

// Builds the two-step name path under which a modifier's animation records are filed: the
// resource-string head, then the modifier's name. AddModifierRefAnim and RemoveModRefAnims both
// use it, so additions and removals address the same path.
NamePath ModPathNames(const WStr& name) {
    NamePath names;
    const WStr mods(LoadResourceString(IDS_PATH_MODS));
    names.Append(1, &mods);
    names.Append(1, &name);
    return names;
}

// The number path that goes with ModPathNames: head 2, then the modifier's number. For example,
// number 5 gives {2, 5}.
Tab<int> ModPathNumbers(int number) {
    Tab<int> numbers;
    const int head = 2;
    numbers.Append(1, &head);
    numbers.Append(1, &number);
    return numbers;
}

// ---- Entries -----------------------------------------------------------------------------------

RefModifier* RefNode::NewRefModifier(ReferenceTarget* obj, int index, BYTE state,
                                     const WStr* name) {
    // A null object makes no record, and every insert and replace caller then returns without
    // touching its list.
    if (!obj) return nullptr;
    Animatable* stands = obj;
    // For a derived object with modifiers, its first modifier is what the name and toggles are
    // read from; the record still references obj itself.
    if (IDerivedObject* d = AsDerivedObject(obj); d && d->NumModifiers() > 0)
        stands = d->GetModifier(0);
    auto* record = new RefModifier();
    record->State = state;
    record->Index = index;
    Modifier* mod = AsModifier(stands);
    // An explicit name wins over the modifier's own; with neither, Name keeps its default.
    if (name)
        record->Name = *name;
    else if (mod)
        record->Name = GetModifierName(mod);
    // Bit 0x1 is on when the modifier is enabled, 0x2 when it is enabled in views, and 0x4 when it
    // is enabled in render. For example, enabled and in render but not in views gives 0x5.
    if (mod)
        record->Toggles =
            static_cast<BYTE>((mod->IsEnabled() ? 0x1 : 0) | (mod->IsEnabledInViews() ? 0x2 : 0) |
                              (mod->IsEnabledInRender() ? 0x4 : 0));
    return record;
}

// A separator holds no modifier reference and has index -1; ResetModifierRecords leaves its state
// as it is.
RefModifier* RefNode::NewSeparatorRefModifier() {
    auto* record = new RefModifier();
    record->State = RefModSeparator;
    record->Name = WStr(L"***");
    record->Index = -1;
    return record;
}

void RefNode::SetModSlot(int slot, ReferenceTarget* target) {
    // Setting the slot to what it already holds returns before any undo record is put.
    ReferenceTarget* old = GetReference(slot);
    if (old == target) return;
    // The restore is put before the change, so it snapshots the lists as they were.
    HoldRefMods();
    // The serial is read before the replacement, which may free old; IsLive then tells whether old
    // still exists before it is touched.
    const std::uint64_t oldSerial = old ? old->HostSerial() : 0;
    {
        // The step's RefModsRestore carries these reference changes; they are not recorded one
        // by one.
        HoldSuspended quiet;
        ReplaceReference(slot, target, FALSE);
    }
    // While holding this parks the old modifier in the step, so that undo finds it again.
    if (old && host::IsLive(old, oldSerial)) old->MaybeAutoDelete();
}

void RefNode::SetOSModReference(int at, ReferenceTarget* target) {
    // Out-of-range positions and null entries are ignored, so the reference is only set for an
    // entry that is already in the list.
    if (at >= 0 && at < OSRefMods.Count() && OSRefMods[at]) SetModSlot(OSModSlot(at), target);
}

void RefNode::SetWSModReference(int at, ReferenceTarget* target) {
    if (at >= 0 && at < WSRefMods.Count() && WSRefMods[at]) SetModSlot(WSModSlot(at), target);
}

void RefNode::InsertOSRefMod(int at, ReferenceTarget* obj, int index, BYTE state,
                             const WStr* name) {
    RefModifier* record = NewRefModifier(obj, index, state, name);
    if (!record) return;
    HoldRefMods();
    // Any position outside 0..Count becomes an append; for example, -1 on a three-entry list
    // inserts at 3.
    if (at < 0 || at > OSRefMods.Count()) at = OSRefMods.Count();
    OSRefMods.Insert(at, 1, &record);
    // The reference is set after the insert, so the slot is computed from the entry's new
    // position.
    SetOSModReference(at, obj);
}

void RefNode::InsertWSRefMod(int at, ReferenceTarget* obj, int index, BYTE state,
                             const WStr* name) {
    RefModifier* record = NewRefModifier(obj, index, state, name);
    if (!record) return;
    HoldRefMods();
    if (at < 0 || at > WSRefMods.Count()) at = WSRefMods.Count();
    WSRefMods.Insert(at, 1, &record);
    SetWSModReference(at, obj);
}

void RefNode::AppendOSRefMod(ReferenceTarget* obj, int index, BYTE state, const WStr* name) {
    InsertOSRefMod(OSRefMods.Count(), obj, index, state, name);
}

void RefNode::AppendWSRefMod(ReferenceTarget* obj, int index, BYTE state, const WStr* name) {
    InsertWSRefMod(WSRefMods.Count(), obj, index, state, name);
}

void RefNode::InsertOSSeparator(int at) {
    HoldRefMods();
    RefModifier* record = NewSeparatorRefModifier();
    if (at < 0 || at > OSRefMods.Count()) at = OSRefMods.Count();
    OSRefMods.Insert(at, 1, &record);
}

void RefNode::DropOSRefModRef(int at) {
    SetOSModReference(at, nullptr);
}

// The reference is dropped while the entry is still in the list, because SetOSModReference skips
// positions whose entry is missing or null.
void RefNode::RemoveOSRefMod(int at) {
    if (at < 0 || at >= OSRefMods.Count()) return;
    HoldRefMods();
    DropOSRefModRef(at);
    delete OSRefMods[at];
    OSRefMods.Delete(at, 1);
}

void RefNode::RemoveWSRefMod(int at) {
    if (at < 0 || at >= WSRefMods.Count()) return;
    HoldRefMods();
    SetWSModReference(at, nullptr);
    delete WSRefMods[at];
    WSRefMods.Delete(at, 1);
}

void RefNode::ReplaceOSRefMod(int at, ReferenceTarget* obj, int index, BYTE state,
                              const WStr* name) {
    if (at < 0 || at >= OSRefMods.Count()) return;
    // The new record is made first, so a null object leaves the old entry and its reference
    // untouched.
    RefModifier* record = NewRefModifier(obj, index, state, name);
    if (!record) return;
    HoldRefMods();
    DropOSRefModRef(at);
    delete OSRefMods[at];
    OSRefMods[at] = record;
    SetOSModReference(at, obj);
}

void RefNode::ReplaceWSRefMod(int at, ReferenceTarget* obj, int index, BYTE state,
                              const WStr* name) {
    if (at < 0 || at >= WSRefMods.Count()) return;
    RefModifier* record = NewRefModifier(obj, index, state, name);
    if (!record) return;
    HoldRefMods();
    SetWSModReference(at, nullptr);
    delete WSRefMods[at];
    WSRefMods[at] = record;
    SetWSModReference(at, obj);
}

// Ownership leaves the unique_ptr while CopyModContext works on the raw pointer's address, which
// may replace it. The record then owns whatever pointer results.
void RefNode::CopyRefModContext(RefModifier* record, ModContext* context) {
    if (!record) return;
    ModContext* own = record->Context.release();
    CopyModContext(context, &own);
    record->Context.reset(own);
}

// ---- Whole lists -------------------------------------------------------------------------------

void RefNode::DropOSRefMods() {
    // References are dropped per position before the entries are freed, for the same reason as in
    // RemoveOSRefMod. Clearing the whole-stack flag then marks the object-space stack as no longer
    // overridden as a whole.
    for (int i = 0; i < OSRefMods.Count(); ++i)
        DropOSRefModRef(i);
    FreeAll(OSRefMods);
    OverriddenFlags &= ~OvrOSStackWhole;
}

// Every world-space entry goes back to tracked. The object-space list is dropped entirely when it
// overrides the whole stack; otherwise each non-separator entry goes back to tracked. All recorded
// deletions, renames and toggles are then freed.
void RefNode::ResetModifierRecords() {
    for (int i = 0; i < WSRefMods.Count(); ++i)
        if (WSRefMods[i]) WSRefMods[i]->State = RefModTracked;
    if (OverriddenFlags & OvrOSStackWhole) {
        DropOSRefMods();
    } else {
        for (int i = 0; i < OSRefMods.Count(); ++i)
            if (OSRefMods[i] && OSRefMods[i]->State != RefModSeparator)
                OSRefMods[i]->State = RefModTracked;
    }
    FreeAll(DeletedMods);
    FreeAll(RenamedMods);
    FreeAll(ToggledMods);
}

// An entry that references a derived object with modifiers is re-pointed at that object's first
// modifier. The object-space list is skipped while its stack is overridden whole or its modifiers
// are released.
void RefNode::RebindModifierReferences() {
    for (int i = 0; i < WSRefMods.Count(); ++i) {
        IDerivedObject* d = WSRefMods[i] ? AsDerivedObject(WSRefMods[i]->Mod) : nullptr;
        if (d && d->NumModifiers() > 0) SetWSModReference(i, d->GetModifier(0));
    }
    if (OverriddenFlags & (OvrOSStackWhole | OvrOSModsReleased)) return;
    for (int i = 0; i < OSRefMods.Count(); ++i) {
        IDerivedObject* d = OSRefMods[i] ? AsDerivedObject(OSRefMods[i]->Mod) : nullptr;
        if (d && d->NumModifiers() > 0) SetOSModReference(i, d->GetModifier(0));
    }
}

void RefNode::InstallModList(Tab<RefModifier*>& list, bool worldSpace,
                             const Tab<RefModifier*>& source) {
    // Drop the old references with the old layout, rebuild the list, then reference the new
    // modifiers with the new layout. Nothing is deleted here: a restore that runs after this
    // one may still reference an old modifier again.
    {
        HoldSuspended quiet;
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] && list[i]->Mod)
                ReplaceReference(worldSpace ? WSModSlot(i) : OSModSlot(i), nullptr, FALSE);
        FreeAll(list);
        // Null source entries stay null at the same position, so positions and slots match the
        // source one to one.
        for (int i = 0; i < source.Count(); ++i) {
            RefModifier* copy = nullptr;
            if (const RefModifier* s = source[i]) {
                copy = new RefModifier();
                copy->State = s->State;
                copy->Name = s->Name;
                copy->Index = s->Index;
                copy->Toggles = s->Toggles;
                CopyRefModContext(copy, s->Context.get());
            }
            list.Append(1, &copy);
        }
        for (int i = 0; i < source.Count(); ++i)
            if (source[i] && source[i]->Mod)
                ReplaceReference(worldSpace ? WSModSlot(i) : OSModSlot(i), source[i]->Mod, FALSE);
    }
}

void RefNode::SetWSRefModsFrom(const Tab<RefModifier*>& source) {
    InstallModList(WSRefMods, true, source);
}

void RefNode::SetOSRefModsFrom(const Tab<RefModifier*>& source) {
    InstallModList(OSRefMods, false, source);
}

// Each entry is copied, nulls kept in place, after the record's own entries are freed; the source
// is never shared.
void RefNode::SetDeletedModsFrom(const Tab<ModDeleted*>& source) {
    FreeAll(DeletedMods);
    for (int i = 0; i < source.Count(); ++i) {
        ModDeleted* copy = source[i] ? new ModDeleted(*source[i]) : nullptr;
        DeletedMods.Append(1, &copy);
    }
}

void RefNode::CopyDeletedModsTo(Tab<ModDeleted*>& target) const {
    // The target's current entries are deleted first, so it must own them.
    FreeAll(target);
    for (int i = 0; i < DeletedMods.Count(); ++i) {
        ModDeleted* copy = DeletedMods[i] ? new ModDeleted(*DeletedMods[i]) : nullptr;
        target.Append(1, &copy);
    }
}

void RefNode::HoldRefMods() {
    // At most one restore is put per record while the flag stays set, so repeated edits within one
    // step share the first snapshot. Outside a hold nothing is recorded.
    if (!theHold.Holding() || TestAFlag(kRefModsHeldFlag)) return;
    theHold.Put(new RefModsRestore(this));
    SetAFlag(kRefModsHeldFlag);
}

// ---- Questions ---------------------------------------------------------------------------------

BYTE RefNode::GetRefModState(ReferenceTarget* mod) {
    // Returns 0 for null, for a superclass other than world- or object-space modifier, and for a
    // modifier that no entry references.
    if (!mod) return 0;
    const SClass_ID sc = mod->SuperClassID();
    const Tab<RefModifier*>* list = sc == SCLASS_WSMODIFIER   ? &WSRefMods
                                    : sc == SCLASS_OSMODIFIER ? &OSRefMods
                                                              : nullptr;
    if (!list) return 0;
    for (int i = 0; i < list->Count(); ++i)
        if ((*list)[i] && (*list)[i]->Mod == mod) return (*list)[i]->State;
    return 0;
}

void RefNode::GetRefModObjects(RefModifier* record, Modifier*& mod, ModContext*& context) {
    mod = nullptr;
    context = nullptr;
    if (!record || !record->Mod) return;
    // For a derived object, the result is its first modifier and that modifier's context, or both
    // null when it has none. A plain modifier comes with the record's own context copy.
    if (IDerivedObject* d = AsDerivedObject(record->Mod)) {
        if (d->NumModifiers() == 0) return;
        mod = d->GetModifier(0);
        context = d->GetModContext(0);
        return;
    }
    if ((mod = AsModifier(record->Mod))) context = record->Context.get();
}

int RefNode::CountStackModifiers(Object* obj) {
    int count = 0;
    // Follows the chain of derived objects through their object references and adds up their
    // modifiers. For example, derived objects holding 2 and 1 modifiers give 3; a non-derived
    // object gives 0.
    for (IDerivedObject* d = AsDerivedObject(obj); d; d = AsDerivedObject(d->GetObjRef()))
        count += d->NumModifiers();
    return count;
}

IDerivedObject* RefNode::NewEmptyDerivedObject() {
    return CreateDerivedObject(new EmptyBaseObject());
}

IDerivedObject* RefNode::NewEmptyWSDerivedObject() {
    return CreateWSDerivedObject(new EmptyBaseObject());
}

RefAnim* RefNode::AddModifierRefAnim(Modifier* mod, int n) {
    INode* node = GetNode();
    if (!mod) return nullptr;
    // Without a node the record is created with a null parent; it is appended only when creation
    // succeeds.
    Animatable* parent = node ? node->GetObjOrWSMRef() : nullptr;
    RefAnim* r = CreateClassifiedRefAnim(mod, parent, ModPathNames(GetModifierName(mod)),
                                         ModPathNumbers(n), 0);
    if (r) AppendRefAnim(r);
    return r;
}

void RefNode::RemoveModRefAnims(const WStr& name, int index, int number) {
    NamePath names = ModPathNames(name);
    const Tab<int> numbers = ModPathNumbers(number);
    RemoveRefAnimsUnder(names, numbers);
    // A local rename moved the records' paths to the new name.
    for (int i = 0; i < RenamedMods.Count(); ++i) {
        const ModChangedName* e = RenamedMods[i];
        // A rename matches when its old name equals name and its index equals index or its bitwise
        // complement, and when it has a new name that differs. Only the first match is removed a
        // second time, under the new name that replaces the path's second step.
        if (!e || e->Name != name || (e->Index != index && ~e->Index != index) ||
            e->NewName.isNull() || e->NewName == name)
            continue;
        names.Set(1, e->NewName);
        RemoveRefAnimsUnder(names, numbers);
        break;
    }
}
