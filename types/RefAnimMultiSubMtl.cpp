/*
 * Records the local changes a user makes to one referenced Multi/Sub-Object material and writes
 * them back after a reload. Change messages from the watched parameter block (reference 1) reach
 * NotifyRefChanged, which dispatches to the Record functions. Each Record function compares the
 * block's value with the last seen tables (SlotMtls, SlotStates, SlotNames, SlotIds), calls
 * HoldLists for undo, then updates or appends an entry. Sub-material entries keep their materials
 * as references 2 + k, so adding, removing or restoring entries must keep ChangedMtls and the
 * reference numbers in step. Save and Load move the lists through scene file chunks, and Override
 * writes them into the reloaded material's block before SetAnim binds it and SeeBlock reads every
 * table anew.
 */
#include "types/RefAnimMultiSubMtl.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "types/typechunks.h"

namespace {

using R = RefAnimMultiSubMtl;

// Override requires this class id of the animatable it finds; with any other class it stops and
// leaves the record unbound.
constexpr Class_ID kMultiMaterialClassID{0x200, 0};

// Linear search for the first entry with the given slot, or nullptr; the lists keep one entry per
// slot, so there is at most one match.
template <class List> typename List::value_type* FindSlot(List& list, int slot) {
    for (auto& entry : list)
        if (entry.slot == slot) return &entry;
    return nullptr;
}

// Accepts slots 0 to kMaxSlots - 1; with kMaxSlots at 1000 that is 0..999. It checks loaded slots
// and source slots, and entries that fail it are pruned before use.
bool SlotInRange(int slot) {
    return slot >= 0 && slot < R::kMaxSlots;
}

// A value of a damaged scene file that the load leaves out; the rest of the record loads.
void ReportSkipped(const wchar_t* what, int value) {
    WStr text;
    text.printf(L"\nRefAnimMultiSubMtl: %s %d read from the scene file is out of range; skipped\n",
                what, value);
    the_listener->edit_stream->puts(text.data());
    the_listener->edit_stream->flush();
}

void ReportDamaged(const wchar_t* what) {
    WStr text;
    text.printf(L"\nRefAnimMultiSubMtl: a damaged %s in the scene file; skipped\n", what);
    the_listener->edit_stream->puts(text.data());
    the_listener->edit_stream->flush();
}

// Reads two ints in order; the second is not read when the first fails, and the result is that of
// the second read.
IOResult ReadPair(ILoad* iload, int& first, int& second) {
    if (typechunks::ReadValue(iload, first) != IO_OK) return IO_ERROR;
    return typechunks::ReadValue(iload, second);
}

// Writes both ints into one chunk of the given id, first then second, which is the order ReadPair
// reads them back.
IOResult WritePair(ISave* isave, USHORT id, int first, int second) {
    const int pair[2] = {first, second};
    return typechunks::WriteValueChunk(isave, id, pair);
}

// The slots a list read from a file holds already: a second entry for one slot is damage.
class SeenSlots {
public:
    // Whether slot may take an entry (in range, not seen yet); reports it when not.
    bool Take(int slot, const wchar_t* what) {
        if (!SlotInRange(slot)) {
            ReportSkipped(what, slot);
            return false;
        }
        if (seen_[static_cast<std::size_t>(slot)]) {
            WStr text;
            text.printf(L"\nRefAnimMultiSubMtl: a second %s %d in the scene file; skipped\n", what,
                        slot);
            the_listener->edit_stream->puts(text.data());
            the_listener->edit_stream->flush();
            return false;
        }
        seen_[static_cast<std::size_t>(slot)] = true;
        return true;
    }

private:
    // Holds one flag per possible slot; Take indexes it only after the range check has passed.
    std::vector<bool> seen_ = std::vector<bool>(static_cast<std::size_t>(R::kMaxSlots), false);
};

} // namespace

// ---- Undo of the lists --------------------------------------------------------------------------

struct RefAnimMultiSubMtl::Lists {
    // -1 means no slot count was recorded, the same meaning NumMtls has.
    int numMtls = -1;
    // Slot and source slot of every sub-material entry; the materials are references, which
    // the host's own undo of references puts back.
    std::vector<std::pair<int, int>> mtlSlots;
    std::vector<ChangedID> ids;
    std::vector<ChangedName> names;
    std::vector<ChangedState> states;
    // The last seen tables are copied too, so after an undo the next change is compared with the
    // values seen at that point.
    std::vector<Mtl*> slotMtls;
    std::vector<int> slotStates;
    std::vector<WStr> slotNames;
    std::vector<int> slotIds;
};

// The lists before and after one recorded change: undo takes the entry away again, so an
// undone edit is neither written back later nor holds back the file's changes.
class RefAnimMultiSubMtl::ListsRestore : public RestoreObj {
public:
    // Built by HoldLists before a Record function mutates anything, so undo_ holds the state
    // before the change. The serial lets Restore and Redo do nothing once host::IsLive no longer
    // reports this record as live.
    explicit ListsRestore(RefAnimMultiSubMtl* record)
        : record_(record), serial_(record->HostSerial()), undo_(record->TakeLists()) {}
    void Restore(int isUndo) override {
        if (!host::IsLive(record_, serial_)) return;
        // Only on undo are the lists after the change captured first, so that Redo can put them
        // back.
        if (isUndo) redo_ = record_->TakeLists();
        record_->PutLists(undo_);
    }
    void Redo() override {
        if (host::IsLive(record_, serial_)) record_->PutLists(redo_);
    }
    WStr Description() override { return WStr(L"Multi/Sub slot changes"); }

private:
    RefAnimMultiSubMtl* record_;
    std::uint64_t serial_;
    Lists undo_;
    Lists redo_;
};

// Copies by value. Names are deep-copied out of their unique_ptrs, and sub-material entries keep
// only their slot and source slot, not the material pointer.
RefAnimMultiSubMtl::Lists RefAnimMultiSubMtl::TakeLists() const {
    Lists l;
    l.numMtls = NumMtls;
    for (const ChangedMtl& e : ChangedMtls)
        l.mtlSlots.emplace_back(e.slot, e.sourceSlot);
    l.ids = ChangedIDs;
    for (const auto& e : ChangedNames)
        l.names.push_back(*e);
    l.states = ChangedStates;
    l.slotMtls = SlotMtls;
    l.slotStates = SlotStates;
    l.slotNames = SlotNames;
    l.slotIds = SlotIds;
    return l;
}

void RefAnimMultiSubMtl::PutLists(const Lists& l) {
    // An entry that goes has lost its material to the undo of its reference already; one that
    // comes back gets it from the redo of its reference, which follows.
    while (ChangedMtls.size() > l.mtlSlots.size()) {
        // The last entry's reference is NumRefs() - 1, that is 2 + size - 1; trimming from the
        // back keeps every remaining entry at reference 2 + k.
        const int ref = NumRefs() - 1;
        if (GetReference(ref)) ReplaceReference(ref, nullptr);
        ChangedMtls.pop_back();
    }
    while (ChangedMtls.size() < l.mtlSlots.size())
        ChangedMtls.push_back({nullptr, 0});
    for (std::size_t k = 0; k < l.mtlSlots.size(); ++k) {
        ChangedMtls[k].slot = l.mtlSlots[k].first;
        ChangedMtls[k].sourceSlot = l.mtlSlots[k].second;
    }
    NumMtls = l.numMtls;
    ChangedIDs = l.ids;
    // The names are rebuilt from copies, so the restore object keeps its own.
    ChangedNames.clear();
    for (const ChangedName& e : l.names)
        ChangedNames.push_back(std::make_unique<ChangedName>(e));
    ChangedStates = l.states;
    SlotMtls = l.slotMtls;
    SlotStates = l.slotStates;
    SlotNames = l.slotNames;
    SlotIds = l.slotIds;
}

// Must be called before the lists change, because the restore object takes its snapshot when it is
// built. Outside a hold nothing goes on the undo system.
void RefAnimMultiSubMtl::HoldLists() {
    if (theHold.Holding()) theHold.Put(new ListsRestore(this));
}

RefAnimMultiSubMtl::~RefAnimMultiSubMtl() {
    // Releases the material references and the block before the lists are destroyed.
    DeleteAllRefs();
}

// ---- References ---------------------------------------------------------------------------------

RefTargetHandle RefAnimMultiSubMtl::GetReference(int i) {
    // Reference 0 belongs to the base, 1 is the watched block, and 2 + k is ChangedMtls[k].mtl.
    // For example, with three entries NumRefs is 5 and i = 4 gives ChangedMtls[2].mtl; an i beyond
    // that gives nullptr.
    if (i == 0) return RefAnim::GetReference(0);
    if (i == 1) return Block;
    const std::size_t k = static_cast<std::size_t>(i - 2);
    return i >= 2 && k < ChangedMtls.size() ? ChangedMtls[k].mtl : nullptr;
}

void RefAnimMultiSubMtl::SetReference(int i, RefTargetHandle target) {
    if (i == 0) {
        RefAnim::SetReference(0, target);
    } else if (i == 1) {
        Block = dynamic_cast<IParamBlock2*>(target);
        // A new block refreshes every last seen table, so its first change message is compared
        // with the block's current values.
        SeeBlock();
    } else if (const std::size_t k = static_cast<std::size_t>(i - 2);
               i >= 2 && k < ChangedMtls.size()) {
        // A target that is not a material leaves the entry without one.
        ChangedMtls[k].mtl = target && target->SuperClassID() == SCLASS_MATERIAL
                                 ? dynamic_cast<Mtl*>(target)
                                 : nullptr;
    }
}

// Does nothing without a block. A negative table count reads as 0, and each item is read at time
// 0.
void RefAnimMultiSubMtl::SeeBlock() {
    if (!Block) return;
    auto count = [this](ParamID id) {
        return static_cast<std::size_t>(std::max(0, Block->Count(id)));
    };
    SlotMtls.assign(count(kMaterials), nullptr);
    for (std::size_t s = 0; s < SlotMtls.size(); ++s)
        SlotMtls[s] = Block->GetMtl(kMaterials, 0, static_cast<int>(s));
    SlotStates.assign(count(kStates), 0);
    for (std::size_t s = 0; s < SlotStates.size(); ++s)
        SlotStates[s] = Block->GetInt(kStates, 0, static_cast<int>(s));
    SlotNames.assign(count(kNames), WStr());
    for (std::size_t s = 0; s < SlotNames.size(); ++s)
        SlotNames[s] = WStr(Block->GetStr(kNames, 0, static_cast<int>(s)));
    SlotIds.assign(count(kIds), 0);
    for (std::size_t s = 0; s < SlotIds.size(); ++s)
        SlotIds[s] = Block->GetInt(kIds, 0, static_cast<int>(s));
}

BOOL RefAnimMultiSubMtl::DependsOnAnim(ReferenceTarget* target) {
    // The watched anim counts as a dependency only while the Replaced or LOCDEP flag is set. The
    // block never counts, and any other target, null included, always does.
    if (target && target == Anim) return TestOverriddenFlag(REFANIM_REPLACED | REFANIM_LOCDEP) != 0;
    if (target && target == Block) return FALSE;
    return TRUE;
}

RefTargetHandle RefAnimMultiSubMtl::Clone(RemapDir& remap) {
    // The copy's entries skip out-of-range slots. Each push grows NumRefs by one, so NumRefs() - 1
    // is the reference of the new entry, which then takes the same material.
    auto* copy = new RefAnimMultiSubMtl();
    BaseClone(this, copy, remap);
    copy->NumMtls = NumMtls;
    copy->ChangedIDs = ChangedIDs;
    copy->ChangedStates = ChangedStates;
    for (const auto& name : ChangedNames)
        copy->ChangedNames.push_back(std::make_unique<ChangedName>(*name));
    for (const ChangedMtl& entry : ChangedMtls) {
        if (!SlotInRange(entry.slot)) continue;
        copy->ChangedMtls.push_back({nullptr, entry.slot, entry.sourceSlot});
        copy->ReplaceReference(copy->NumRefs() - 1, entry.mtl);
    }
    return copy;
}

RefResult RefAnimMultiSubMtl::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    if (Anim) {
        // Reference 1 follows parameter block 0 of the new anim.
        ReplaceReference(1, Anim->GetParamBlock(0));
        // The same block again still has its values seen anew.
        SeeBlock();
    }
    return result;
}

void RefAnimMultiSubMtl::Collect(Animatable* root) {
    RefAnim::Collect(root);
    // After the base collect, entries whose slot a damaged file left out of range are dropped.
    DropInvalidMtlEntries();
}

// ---- Change marks
// --------------------------------------------------------------------------------

void RefAnimMultiSubMtl::MarkModifiedFlag() {
    // Sets Modified only once; later calls see the flag and return.
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimMultiSubMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                               RefMessage message, BOOL) {
    // Only a REFMSG_CHANGE from the watched block while no operation runs gets recorded. Every
    // path returns REF_STOP.
    if (GetOperationState() != OpIdle || message != REFMSG_CHANGE || !Block || hTarget != Block)
        return REF_STOP;
    // Undo and redo put the lists back through their own undo records.
    if (IsUndoingOrRedoing()) return REF_STOP;
    int slot = -1;
    // Gives the table that just changed, and sets slot to its item; slot stays negative when no
    // item is named.
    const ParamID id = Block->LastNotifyParamID(slot);
    // A count set on a table names no slot; the sub-material table's count is the slot count.
    if (id == kMaterials) RecordCount();
    // A count change moves only the last seen values. For kMaterials, RecordCount has already
    // handled it, and SeeCount ignores that table.
    if (slot < 0) {
        SeeCount(id);
        return REF_STOP;
    }
    switch (id) {
    case kMaterials:
        RecordMaterial(slot);
        break;
    case kStates:
        RecordState(slot);
        break;
    case kNames:
        RecordName(slot);
        break;
    case kIds:
        RecordId(slot);
        break;
    default:
        break;
    }
    return REF_STOP;
}

void RefAnimMultiSubMtl::RecordCount() {
    // Records nothing when the count equals the seen slot count. Otherwise NumMtls takes the new
    // count, and new slots are seen as the block gives them: growing from 3 to 5 reads slots 3 and
    // 4. Shrinking only cuts SlotMtls; entries beyond the count stay, and Override writes only
    // those below it.
    const int n = Block->Count(kMaterials);
    if (n == static_cast<int>(SlotMtls.size())) return;
    HoldLists();
    NumMtls = n;
    const std::size_t before = SlotMtls.size();
    SlotMtls.resize(static_cast<std::size_t>(std::max(0, n)), nullptr);
    for (std::size_t s = before; s < SlotMtls.size(); ++s)
        SlotMtls[s] = Block->GetMtl(kMaterials, 0, static_cast<int>(s));
    MarkModifiedFlag();
}

// Finds the first other slot whose last seen material is m and which has no sub-material entry, so
// it still holds what the file gave. Example: seen A,B,A,C with slot 2 recorded; setting slot 3 to
// A gives 0.
int RefAnimMultiSubMtl::SharedSourceSlot(Mtl* m, int slot) const {
    if (!m) return -1;
    for (std::size_t j = 0; j < SlotMtls.size(); ++j) {
        const int other = static_cast<int>(j);
        if (other == slot || SlotMtls[j] != m) continue;
        const bool local = std::any_of(ChangedMtls.begin(), ChangedMtls.end(),
                                       [other](const ChangedMtl& e) { return e.slot == other; });
        if (!local) return other;
    }
    return -1;
}

void RefAnimMultiSubMtl::RecordMaterial(int slot) {
    // Slots beyond the seen count are ignored; NotifyRefChanged has already let RecordCount grow
    // SlotMtls when the table grew.
    if (slot >= static_cast<int>(SlotMtls.size())) return;
    Mtl* m = Block->GetMtl(kMaterials, 0, slot);
    if (m == SlotMtls[static_cast<std::size_t>(slot)]) return;
    HoldLists();
    // The source is looked up before this slot's last seen value changes.
    const int source = SharedSourceSlot(m, slot);
    SlotMtls[static_cast<std::size_t>(slot)] = m;
    for (std::size_t k = 0; k < ChangedMtls.size(); ++k)
        if (ChangedMtls[k].slot == slot) {
            ChangedMtls[k].sourceSlot = source;
            ReplaceReference(static_cast<int>(k) + 2, m);
            return;
        }
    // A new entry grows NumRefs by one, and its material goes into that last reference.
    ChangedMtls.push_back({nullptr, slot, source});
    ReplaceReference(NumRefs() - 1, m);
    MarkModifiedFlag();
}

namespace {

// Whether value differs from the last seen value of slot; a slot not seen yet always does.
template <class T> bool DiffersFromSeen(std::vector<T>& seen, int slot, const T& value) {
    const auto s = static_cast<std::size_t>(slot);
    if (s < seen.size()) return !(seen[s] == value);
    // Slots between the old size and this one take default values; the caller writes seen[slot]
    // right afterwards.
    seen.resize(s + 1);
    return true;
}

} // namespace

void RefAnimMultiSubMtl::SeeCount(ParamID id) {
    // Follows only the states, names and ids tables. A table cut to fewer items loses the tail of
    // its last seen values; recorded entries are untouched.
    const int n = std::max(0, Block->Count(id));
    auto follow = [&](auto& seen, auto read) {
        // Only a count that differs goes on the undo system.
        if (static_cast<int>(seen.size()) == n) return;
        HoldLists();
        const std::size_t before = seen.size();
        seen.resize(static_cast<std::size_t>(n));
        for (std::size_t s = before; s < seen.size(); ++s)
            seen[s] = read(static_cast<int>(s));
    };
    // New items are seen as the block gives them, before anything is set in them.
    if (id == kStates) follow(SlotStates, [this](int s) { return Block->GetInt(kStates, 0, s); });
    if (id == kNames)
        follow(SlotNames, [this](int s) { return WStr(Block->GetStr(kNames, 0, s)); });
    if (id == kIds) follow(SlotIds, [this](int s) { return Block->GetInt(kIds, 0, s); });
}

void RefAnimMultiSubMtl::RecordState(int slot) {
    // Checks the block's own count rather than the seen size, because DiffersFromSeen grows the
    // seen table when needed.
    if (slot >= Block->Count(kStates)) return;
    const int state = Block->GetInt(kStates, 0, slot);
    // A table that grows is seen with the items it had when its count changed.
    if (!DiffersFromSeen(SlotStates, slot, state)) return;
    HoldLists();
    SlotStates[static_cast<std::size_t>(slot)] = state;
    // An existing entry only takes the new value, keeping one entry per slot; Modified was set on
    // its first change.
    if (ChangedState* entry = FindSlot(ChangedStates, slot)) {
        entry->state = state;
        return;
    }
    ChangedStates.push_back({state, slot});
    MarkModifiedFlag();
}

void RefAnimMultiSubMtl::RecordName(int slot) {
    if (slot >= Block->Count(kNames)) return;
    const WStr name(Block->GetStr(kNames, 0, slot));
    if (!DiffersFromSeen(SlotNames, slot, name)) return;
    HoldLists();
    SlotNames[static_cast<std::size_t>(slot)] = name;
    for (auto& entry : ChangedNames)
        if (entry->slot == slot) {
            entry->name = name;
            return;
        }
    // Names are held by unique_ptr; PutLists and Clone copy them into new ones.
    ChangedNames.push_back(std::make_unique<ChangedName>(ChangedName{name, slot}));
    MarkModifiedFlag();
}

void RefAnimMultiSubMtl::RecordId(int slot) {
    if (slot >= Block->Count(kIds)) return;
    const int id = Block->GetInt(kIds, 0, slot);
    // Same comparison as for states and names: an unchanged id records nothing.
    if (!DiffersFromSeen(SlotIds, slot, id)) return;
    HoldLists();
    SlotIds[static_cast<std::size_t>(slot)] = id;
    if (ChangedID* entry = FindSlot(ChangedIDs, slot)) {
        entry->id = id;
        return;
    }
    ChangedIDs.push_back({id, slot});
    MarkModifiedFlag();
}

// ---- Override
// -------------------------------------------------------------------------------------

void RefAnimMultiSubMtl::Override(Animatable* root) {
    // A Replaced record does no slot work; the base override handles it.
    if (TestOverriddenFlag(REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    // PathByNumber takes the numbers of this path only after the found object is bound.
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    // Anything that is not a Multi/Sub-Object material at the path leaves the record as it is.
    if (!found || found->ClassID() != kMultiMaterialClassID) return;

    DropInvalidMtlEntries();
    IParamBlock2* pb = found->GetParamBlock(0);
    if (TestOverriddenFlag(REFANIM_MODIFIED) && pb) {
        // A slot that shares a sub-material the file keeps in another slot takes the reloaded
        // file's material of that slot, read before any slot is written.
        for (std::size_t k = 0; k < ChangedMtls.size(); ++k) {
            const int source = ChangedMtls[k].sourceSlot;
            if (source < 0 || source >= pb->Count(kMaterials)) continue;
            Mtl* fromFile = pb->GetMtl(kMaterials, 0, source);
            if (fromFile && fromFile != ChangedMtls[k].mtl)
                ReplaceReference(static_cast<int>(k) + 2, fromFile);
        }
        // The recorded count is set before entries are written, so slots above the reloaded count
        // exist. For example, NumMtls 5 on a reloaded material with 3 slots grows it to 5, and
        // entries for slots 0..4 are written.
        if (NumMtls >= 0) pb->SetCount(kMaterials, NumMtls);
        const int count = NumMtls >= 0 ? NumMtls : pb->Count(kMaterials);
        auto inRange = [count](int slot) { return slot >= 0 && slot < count; };
        for (const ChangedMtl& e : ChangedMtls)
            if (inRange(e.slot)) pb->SetValue(kMaterials, 0, e.mtl, e.slot);
        for (const ChangedID& e : ChangedIDs)
            if (inRange(e.slot) && e.slot < pb->Count(kIds)) pb->SetValue(kIds, 0, e.id, e.slot);
        for (const auto& e : ChangedNames)
            if (inRange(e->slot) && e->slot < pb->Count(kNames))
                pb->SetValue(kNames, 0, e->name.data(), e->slot);
        for (const ChangedState& e : ChangedStates)
            if (inRange(e.slot) && e.slot < pb->Count(kStates))
                pb->SetValue(kStates, 0, e.state, e.slot);
    }
    // Binding the found material sets reference 1 to its block and reads every table anew, so
    // later changes are compared with the values just written.
    SetAnim(found);
    PathByNumber = numbers;
}

void RefAnimMultiSubMtl::MoveSharedMaterial(Mtl* old, Mtl* now) {
    // Does nothing for a null old material or when nothing changes.
    if (!old || old == now) return;
    for (std::size_t k = 0; k < ChangedMtls.size(); ++k) {
        if (ChangedMtls[k].mtl != old) continue;
        const int slot = ChangedMtls[k].slot;
        ReplaceReference(static_cast<int>(k) + 2, now);
        // The block slot changes only while it still holds the old material, so a slot set to
        // something else is left alone.
        if (Block && slot >= 0 && slot < Block->Count(kMaterials) &&
            Block->GetMtl(kMaterials, 0, slot) == old)
            Block->SetValue(kMaterials, 0, now, slot);
    }
}

// ---- Lists --------------------------------------------------------------------------------------

void RefAnimMultiSubMtl::RemoveMtlEntry(std::size_t k) {
    const std::size_t n = ChangedMtls.size();
    if (k >= n) return;
    // The later materials are copied out first. With entries A,B,C at references 2,3,4 and k = 0,
    // the slots shift down, reference 2 takes B, reference 3 takes C, reference 4 (n + 1) is
    // cleared, and the last entry is popped.
    std::vector<Mtl*> later;
    for (std::size_t j = k + 1; j < n; ++j)
        later.push_back(ChangedMtls[j].mtl);
    for (std::size_t j = k; j + 1 < n; ++j) {
        ChangedMtls[j].slot = ChangedMtls[j + 1].slot;
        ChangedMtls[j].sourceSlot = ChangedMtls[j + 1].sourceSlot;
    }
    // Each later material moves one reference down before the last reference goes.
    for (std::size_t j = k; j + 1 < n; ++j)
        ReplaceReference(static_cast<int>(j) + 2, later[j - k]);
    ReplaceReference(static_cast<int>(n) + 1, nullptr);
    ChangedMtls.pop_back();
}

void RefAnimMultiSubMtl::DropInvalidMtlEntries() {
    // Walks from the back, so removing entry k leaves the indexes still to visit unchanged.
    for (std::size_t k = ChangedMtls.size(); k-- > 0;)
        if (!SlotInRange(ChangedMtls[k].slot)) RemoveMtlEntry(k);
}

// ---- Scene file ---------------------------------------------------------------------------------

IOResult RefAnimMultiSubMtl::Save(ISave* isave) {
    using typechunks::WriteValueChunk;
    // Each list is written only when non-empty, as a count chunk followed by one chunk per entry,
    // and NumMtls only when recorded. For sub-materials only the slot is written, and Load pushes
    // the entries in the same order.
    IOResult res = typechunks::WriteBaseChunk(*this, isave);
    if (res != IO_OK) return res;
    if (NumMtls >= 0 && (res = WriteValueChunk(isave, kNumMtlsChunk, NumMtls)) != IO_OK) return res;
    auto count = [](const auto& list) { return static_cast<int>(list.size()); };
    if (!ChangedMtls.empty()) {
        if ((res = WriteValueChunk(isave, kMtlCountChunk, count(ChangedMtls))) != IO_OK) return res;
        for (const ChangedMtl& e : ChangedMtls)
            if ((res = WriteValueChunk(isave, kMtlChunk, e.slot)) != IO_OK) return res;
        // Source slots go in separate (slot, source) pair chunks, and only for entries that have
        // one.
        for (const ChangedMtl& e : ChangedMtls)
            if (e.sourceSlot >= 0 &&
                (res = WritePair(isave, kSourceSlotChunk, e.slot, e.sourceSlot)) != IO_OK)
                return res;
    }
    if (!ChangedIDs.empty()) {
        if ((res = WriteValueChunk(isave, kIdCountChunk, count(ChangedIDs))) != IO_OK) return res;
        for (const ChangedID& e : ChangedIDs)
            if ((res = WritePair(isave, kIdChunk, e.id, e.slot)) != IO_OK) return res;
    }
    if (!ChangedNames.empty()) {
        if ((res = WriteValueChunk(isave, kNameCountChunk, count(ChangedNames))) != IO_OK)
            return res;
        for (const auto& e : ChangedNames) {
            // The name chunk holds two sub-chunks, ids 0 and 1: the string, then the slot.
            isave->BeginChunk(kNameChunk);
            res = typechunks::WriteStringChunk(isave, 0, e->name);
            if (res == IO_OK) res = WriteValueChunk(isave, 1, e->slot);
            // Closed whether or not the writes inside succeeded.
            isave->EndChunk();
            if (res != IO_OK) return res;
        }
    }
    if (!ChangedStates.empty()) {
        if ((res = WriteValueChunk(isave, kStateCountChunk, count(ChangedStates))) != IO_OK)
            return res;
        for (const ChangedState& e : ChangedStates)
            if ((res = WritePair(isave, kStateChunk, e.state, e.slot)) != IO_OK) return res;
    }
    return IO_OK;
}

void RefAnimMultiSubMtl::ClearLists() {
    // Resets every recorded list; the last seen tables are left as they are.
    NumMtls = -1;
    // The materials are references: dropped before their entries go.
    for (int i = NumRefs() - 1; i >= 2; --i)
        if (GetReference(i)) ReplaceReference(i, nullptr);
    ChangedMtls.clear();
    ChangedIDs.clear();
    ChangedNames.clear();
    ChangedStates.clear();
}

IOResult RefAnimMultiSubMtl::Load(ILoad* iload) {
    // Each list has its own set, which rejects a second entry for the same slot.
    SeenSlots mtlSlots, idSlots, nameSlots, stateSlots;
    // Source pairs are matched only after every chunk is read, so each pair is checked against all
    // sub-material entries.
    std::vector<std::pair<int, int>> sources;
    // A count only reserves room for the entries that follow: one that no material holds is
    // skipped.
    auto reserve = [&](auto& list, const wchar_t* what) {
        int count = 0;
        if (typechunks::ReadValue(iload, count) != IO_OK) return;
        if (count < 0 || count > kMaxSlots) {
            ReportSkipped(what, count);
            return;
        }
        list.reserve(list.size() + static_cast<std::size_t>(count));
    };
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        int first = 0;
        int second = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case kNumMtlsChunk:
            // Accepts -1, meaning no count, as well as 0..kMaxSlots.
            if (typechunks::ReadValue(iload, first) != IO_OK)
                ReportDamaged(L"slot count");
            else if (first < -1 || first > kMaxSlots)
                ReportSkipped(L"slot count", first);
            else
                NumMtls = first;
            break;
        case kMtlCountChunk:
            reserve(ChangedMtls, L"sub-material entry count");
            break;
        case kMtlChunk:
            // The entry stays even when its slot is damaged: the host gives the saved
            // materials back by entry number. It is dropped before any use.
            if (typechunks::ReadValue(iload, first) != IO_OK) {
                ReportDamaged(L"sub-material entry");
                first = -1;
            } else if (!mtlSlots.Take(first, L"sub-material slot")) {
                first = -1;
            }
            // A rejected slot stays as -1; DropInvalidMtlEntries removes that entry in Collect or
            // Override.
            ChangedMtls.push_back({nullptr, first});
            break;
        case kSourceSlotChunk:
            if (ReadPair(iload, first, second) == IO_OK)
                sources.emplace_back(first, second);
            else
                ReportDamaged(L"shared sub-material entry");
            break;
        case kIdCountChunk:
            reserve(ChangedIDs, L"id entry count");
            break;
        case kIdChunk:
            if (ReadPair(iload, first, second) != IO_OK)
                ReportDamaged(L"id entry");
            else if (idSlots.Take(second, L"id slot"))
                ChangedIDs.push_back({first, second});
            break;
        case kNameCountChunk:
            reserve(ChangedNames, L"name entry count");
            break;
        case kNameChunk: {
            // Two sub-chunks, the name and the slot, read in order whatever their ids.
            auto entry = std::make_unique<ChangedName>(ChangedName{WStr(), -1});
            bool read = iload->OpenChunk() == IO_OK;
            read = read && typechunks::ReadString(iload, entry->name) == IO_OK;
            read = read && iload->CloseChunk() == IO_OK;
            read = read && iload->OpenChunk() == IO_OK;
            read = read && typechunks::ReadValue(iload, entry->slot) == IO_OK;
            read = read && iload->CloseChunk() == IO_OK;
            if (!read)
                ReportDamaged(L"name entry");
            else if (nameSlots.Take(entry->slot, L"name slot"))
                ChangedNames.push_back(std::move(entry));
            break;
        }
        case kStateCountChunk:
            reserve(ChangedStates, L"switch entry count");
            break;
        case kStateChunk:
            if (ReadPair(iload, first, second) != IO_OK)
                ReportDamaged(L"switch entry");
            else if (stateSlots.Take(second, L"switch slot"))
                ChangedStates.push_back({first, second});
            break;
        default:
            break;
        }
        // A chunk whose read failed is not closed. Any failure clears every list, so no
        // half-loaded record remains.
        if (err == IO_OK) err = iload->CloseChunk();
        if (err != IO_OK) {
            ClearLists();
            // IO_END inside a chunk means the file ended early, so it becomes IO_ERROR.
            return err == IO_END ? IO_ERROR : err;
        }
    }
    if (res != IO_END) {
        ClearLists();
        return res;
    }
    // A source is kept only for an existing entry of that slot, and only if it is in range and not
    // the slot itself; for example, the pair (3, 3) is skipped and reported.
    for (const auto& [slot, source] : sources) {
        ChangedMtl* entry = FindSlot(ChangedMtls, slot);
        if (entry && SlotInRange(source) && source != slot)
            entry->sourceSlot = source;
        else
            ReportSkipped(L"shared sub-material slot", source);
    }
    return IO_OK;
}

// ---- Debug
// ---------------------------------------------------------------------------------------

WStr RefAnimMultiSubMtl::GetDataText() {
    // Appends the count and every list to the base text, each entry shown as value(slot).
    WStr text = RefAnim::GetDataText();
    WStr part;
    part.printf(L"\nNumMtls: %d", NumMtls);
    text += part;
    text += L"\nChanged Mtls: ";
    for (const ChangedMtl& e : ChangedMtls) {
        // The material's host serial tells the entries' materials apart (0: none).
        part.printf(L"%d(%d), ", e.mtl ? static_cast<int>(e.mtl->HostSerial() & 0x7fffffff) : 0,
                    e.slot);
        text += part;
    }
    text += L"\nChanged IDs: ";
    for (const ChangedID& e : ChangedIDs) {
        part.printf(L"%d(%d), ", e.id, e.slot);
        text += part;
    }
    text += L"\nChanged Names: ";
    for (const auto& e : ChangedNames) {
        part.printf(L"%s(%d), ", e->name.data(), e->slot);
        text += part;
    }
    text += L"\nChanged States: ";
    for (const ChangedState& e : ChangedStates) {
        part.printf(L"%d(%d), ", e.state, e.slot);
        text += part;
    }
    return text;
}

WStr RefAnimMultiSubMtl::GetTypeName() {
    // Reads the class name from the string table.
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMULTISUBMTL));
}

namespace {

// Creates records in their default state, with no entries and NumMtls at -1, under the RefAnim
// superclass.
class RefAnimMultiSubMtlClassDesc : public TorvanesClassDesc {
public:
    RefAnimMultiSubMtlClassDesc()
        : TorvanesClassDesc(L"RefAnimMultiSubMtl", IDS_CLASS_REFANIMMULTISUBMTL,
                            REFANIM_SUPERCLASS_ID, RefAnimMultiSubMtl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMultiSubMtl(); }
};

} // namespace

ClassDesc2* GetRefAnimMultiSubMtlDesc() {
    // A single descriptor, built on the first call and returned on every call after it.
    static RefAnimMultiSubMtlClassDesc theDesc;
    return &theDesc;
}
