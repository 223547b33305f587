#include "records/ModChangeRestore.h"

#include "records/RefNode.h"
#include "refanim/RefAnim.h"

ModChangeRestore::ModChangeRestore(RefNode* record, bool worldSpace, const WStr& name, int index)
    : record_(record), serial_(record->HostSerial()), worldSpace_(worldSpace), name_(name),
      index_(index), undo_(Take()) {}

void ModChangeRestore::AddMovedPath(RefAnim* anim, const WStr& from, const WStr& to) {
    if (anim) paths_.push_back({anim, anim->HostSerial(), from, to});
}

RefModifier* ModChangeRestore::Entry() const {
    const Tab<RefModifier*>& list = worldSpace_ ? record_->WSRefMods : record_->OSRefMods;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->Name == name_ && list[i]->Index == index_) return list[i];
    return nullptr;
}

ModChangeRestore::Side ModChangeRestore::Take() const {
    Side side;
    for (int i = 0; i < record_->RenamedMods.Count(); ++i)
        if (const ModChangedName* e = record_->RenamedMods[i]) side.renamed.push_back(*e);
    for (int i = 0; i < record_->ToggledMods.Count(); ++i)
        if (const ModChangedToggles* e = record_->ToggledMods[i]) side.toggled.push_back(*e);
    if (const RefModifier* entry = Entry()) side.toggles = entry->Toggles;
    return side;
}

void ModChangeRestore::Install(const Side& side) {
    for (int i = 0; i < record_->RenamedMods.Count(); ++i)
        delete record_->RenamedMods[i];
    record_->RenamedMods.ZeroCount();
    for (const ModChangedName& e : side.renamed) {
        auto* copy = new ModChangedName(e);
        record_->RenamedMods.Append(1, &copy);
    }
    for (int i = 0; i < record_->ToggledMods.Count(); ++i)
        delete record_->ToggledMods[i];
    record_->ToggledMods.ZeroCount();
    for (const ModChangedToggles& e : side.toggled) {
        auto* copy = new ModChangedToggles(e);
        record_->ToggledMods.Append(1, &copy);
    }
    if (RefModifier* entry = Entry()) entry->Toggles = side.toggles;
}

void ModChangeRestore::MovePaths(bool back) {
    for (const MovedPath& p : paths_) {
        if (!host::IsLive(p.anim, p.serial)) continue;
        NamePath names = p.anim->GetPath();
        const WStr& now = back ? p.to : p.from;
        if (names.Count() < 2 || names[1] != now) continue;
        names.Set(1, back ? p.from : p.to);
        p.anim->SetPath(names);
    }
}

void ModChangeRestore::Restore(int isUndo) {
    if (!host::IsLive(record_, serial_)) return;
    if (isUndo) redo_ = Take();
    Install(undo_);
    MovePaths(true);
}

void ModChangeRestore::Redo() {
    if (!host::IsLive(record_, serial_)) return;
    Install(redo_);
    MovePaths(false);
}
