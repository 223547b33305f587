// The generic container of reference targets.

#include "sdk/chunkio.h"
#include "sdk/custattrib.h"
#include "src/classes/builtin_class.h"
#include "src/classes/slot_restore.h"
#include "src/custattribs/slot_count_io.h"

ReferenceTarget* IRefTargContainer::GetItem(int i) const {
    return i >= 0 && i < GetNumItems() ? items_[static_cast<std::size_t>(i)] : nullptr;
}

int IRefTargContainer::AppendItem(ReferenceTarget* t) {
    const int index = GetNumItems();
    InsertItem(index, t);
    return index;
}

bool IRefTargContainer::InsertItem(int i, ReferenceTarget* t) {
    if (i < 0 || i > GetNumItems()) return false;
    host::InsertRecorded(this, i, t);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    return true;
}

bool IRefTargContainer::SetItem(int i, ReferenceTarget* t) {
    if (i < 0 || i >= GetNumItems()) return false;
    ReplaceReference(i, t);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    return true;
}

bool IRefTargContainer::RemoveItem(int i) {
    if (i < 0 || i >= GetNumItems()) return false;
    host::EraseRecorded(this, i);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    return true;
}

RefTargetHandle IRefTargContainer::GetReference(int i) {
    return GetItem(i);
}

void IRefTargContainer::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < GetNumItems()) items_[static_cast<std::size_t>(i)] = target;
}

void IRefTargContainer::InsertSlot(int i) {
    if (i >= 0 && i <= GetNumItems()) items_.insert(items_.begin() + i, nullptr);
}

void IRefTargContainer::EraseSlot(int i) {
    if (i >= 0 && i < GetNumItems()) items_.erase(items_.begin() + i);
}

RefTargetHandle IRefTargContainer::Clone(RemapDir& remap) {
    auto* copy = new IRefTargContainer;
    remap.AddEntry(this, copy);
    for (int i = 0; i < GetNumItems(); ++i) {
        copy->InsertSlot(i);
        copy->ReplaceReference(i, remap.CloneRef(GetItem(i)));
    }
    BaseClone(this, copy, remap);
    return copy;
}

IOResult IRefTargContainer::Save(ISave* isave) {
    return host::SaveSlotCount(isave, GetNumItems());
}

IOResult IRefTargContainer::Load(ILoad* iload) {
    return host::LoadSlotCount(iload, items_);
}

namespace {
host::BuiltinClassDesc theRefTargContainerClass(
    L"ReferenceTargetContainer", SCLASS_REFTARGET_CONTAINER, REFTARG_CONTAINER_CLASS_ID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new IRefTargContainer); }, L"", 0);
} // namespace
