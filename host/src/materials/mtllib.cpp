// The material library: an ordered list of materials and maps held as references.

#include "sdk/mtl.h"
#include "src/classes/slot_restore.h"

MtlBaseLib::~MtlBaseLib() = default;

MtlBase* MtlBaseLib::operator[](int i) const {
    if (i < 0 || i >= Count()) throw host::OutOfRangeException();
    return items_[static_cast<std::size_t>(i)];
}

int MtlBaseLib::FindMtl(MtlBase* m) const {
    if (!m || !listed_.contains(m)) return -1;
    for (int i = Count() - 1; i >= 0; --i)
        if (items_[static_cast<std::size_t>(i)] == m) return i;
    return -1;
}

int MtlBaseLib::FindMtlByName(const WStr& name) const {
    for (int i = 0; i < Count(); ++i)
        if (MtlBase* m = items_[static_cast<std::size_t>(i)]; m && m->name_ == name) return i;
    return -1;
}

int MtlBaseLib::Add(MtlBase* m) {
    if (!m) return -1;
    if (int i = FindMtl(m); i >= 0) return i;
    const int index = Count();
    host::InsertRecorded(this, index, m);
    StructureChanged();
    return index;
}

bool MtlBaseLib::Remove(MtlBase* m) {
    const int i = FindMtl(m);
    if (i < 0) return false;
    host::EraseRecorded(this, i);
    StructureChanged();
    return true;
}

void MtlBaseLib::RemoveAll() {
    if (items_.empty()) return;
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count()) host::EraseRecorded(this, i);
    StructureChanged();
}

RefTargetHandle MtlBaseLib::GetReference(int i) {
    return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)] : nullptr;
}

void MtlBaseLib::SetReference(int i, RefTargetHandle target) {
    if (i < 0 || i >= Count()) return;
    MtlBase*& slot = items_[static_cast<std::size_t>(i)];
    if (slot && --listed_[slot] <= 0) listed_.erase(slot);
    slot = dynamic_cast<MtlBase*>(target);
    if (slot) ++listed_[slot];
}

void MtlBaseLib::InsertSlot(int i) {
    if (i >= 0 && i <= Count()) items_.insert(items_.begin() + i, nullptr);
}

void MtlBaseLib::EraseSlot(int i) {
    if (i >= 0 && i < Count()) items_.erase(items_.begin() + i);
}

void MtlBaseLib::StructureChanged() {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

namespace host {

MtlBaseLib* GetSceneMtls() {
    // Kept for the whole process (never deleted, also when nothing references it).
    static MtlBaseLib* lib = [] {
        auto* l = new MtlBaseLib;
        l->SetAFlag(A_LOCK_TARGET);
        return l;
    }();
    return lib;
}

} // namespace host
