#include "records/RefModsRestore.h"

#include "records/RefNode.h"

namespace {

template <class T> void FreeEvery(Tab<T*>& list) {
    for (int i = 0; i < list.Count(); ++i)
        delete list[i];
    list.ZeroCount();
}

void CopyEntries(const Tab<RefModifier*>& from, Tab<RefModifier*>& to,
                 std::vector<std::uint64_t>& serials) {
    serials.clear();
    for (int i = 0; i < from.Count(); ++i) {
        RefModifier* copy = from[i] ? new RefModifier(*from[i]) : nullptr;
        to.Append(1, &copy);
        serials.push_back(copy && copy->Mod ? copy->Mod->HostSerial() : 0);
    }
}

// Entries whose modifier was freed meanwhile come back without one.
void ForgetFreed(Tab<RefModifier*>& list, const std::vector<std::uint64_t>& serials) {
    for (int i = 0; i < list.Count(); ++i) {
        RefModifier* e = list[i];
        if (e && e->Mod && !host::IsLive(e->Mod, serials[static_cast<std::size_t>(i)]))
            e->Mod = nullptr;
    }
}

} // namespace

RefModsRestore::RefModsRestore(RefNode* record) : record_(record), serial_(record->HostSerial()) {
    Take(undo_);
}

RefModsRestore::~RefModsRestore() {
    Free(undo_);
    Free(redo_);
}

bool RefModsRestore::Live() const {
    return host::IsLive(record_, serial_);
}

void RefModsRestore::Free(Lists& lists) {
    FreeEvery(lists.ws);
    FreeEvery(lists.os);
    FreeEvery(lists.deleted);
    lists.wsSerials.clear();
    lists.osSerials.clear();
}

void RefModsRestore::Take(Lists& into) {
    Free(into);
    CopyEntries(record_->WSRefMods, into.ws, into.wsSerials);
    CopyEntries(record_->OSRefMods, into.os, into.osSerials);
    record_->CopyDeletedModsTo(into.deleted);
    into.wsCount = record_->WSModCount;
    into.osCount = record_->OSModCount;
}

void RefModsRestore::Install(Lists& from) {
    ForgetFreed(from.ws, from.wsSerials);
    ForgetFreed(from.os, from.osSerials);
    record_->SetWSRefModsFrom(from.ws);
    record_->SetOSRefModsFrom(from.os);
    record_->SetDeletedModsFrom(from.deleted);
    record_->WSModCount = from.wsCount;
    record_->OSModCount = from.osCount;
}

void RefModsRestore::Restore(int isUndo) {
    if (!Live()) return;
    if (isUndo)
        Take(redo_);
    else
        // A cancelled step never reaches its end: the next step takes a snapshot of its own.
        record_->ClearAFlag(kRefModsHeldFlag);
    Install(undo_);
}

void RefModsRestore::Redo() {
    if (Live()) Install(redo_);
}

void RefModsRestore::EndHold() {
    if (Live()) record_->ClearAFlag(kRefModsHeldFlag);
}
