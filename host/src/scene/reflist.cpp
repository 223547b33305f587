#include "src/scene/reflist.h"

namespace host {

RefList::RefList(SClass_ID sclass, Class_ID cls, const wchar_t* className, bool keepsSlots)
    : sclass_(sclass), cls_(cls), className_(className), keepsSlots_(keepsSlots) {}

RefTargetHandle RefList::GetReference(int i) {
    return i >= 0 && i < NumRefs() ? slots_[static_cast<std::size_t>(i)] : nullptr;
}

void RefList::SetReference(int i, RefTargetHandle target) {
    if (i < 0 || i >= NumRefs()) return;
    ReferenceTarget*& slot = slots_[static_cast<std::size_t>(i)];
    live_ += (target ? 1 : 0) - (slot ? 1 : 0);
    slot = target;
}

int RefList::Append(ReferenceTarget* target) {
    slots_.push_back(nullptr);
    int slot = NumRefs() - 1;
    RestoreReference(this, slot, target);
    return slot;
}

void RefList::Put(int slot, ReferenceTarget* target) {
    if (slot >= 0 && slot < NumRefs()) RestoreReference(this, slot, target);
}

void RefList::Compact() {
    // Moving a target to a lower slot keeps the maker's count of references to it unchanged.
    std::vector<ReferenceTarget*> live;
    for (ReferenceTarget* t : slots_)
        if (t) live.push_back(t);
    for (int i = 0; i < NumRefs(); ++i)
        RestoreReference(this, i, nullptr);
    slots_.assign(live.size(), nullptr);
    for (int i = 0; i < NumRefs(); ++i)
        RestoreReference(this, i, live[static_cast<std::size_t>(i)]);
}

void RefList::Clear() {
    for (int i = 0; i < NumRefs(); ++i)
        RestoreReference(this, i, nullptr);
    slots_.clear();
}

} // namespace host
