// The generic container of reference targets.

#include "sdk/chunkio.h"
#include "sdk/custattrib.h"
#include "src/classes/builtin_class.h"
#include "src/classes/slot_restore.h"

namespace {
constexpr USHORT kCountChunk = 0x0001;
constexpr int kMaxItems = 1 << 20;
} // namespace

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
    ULONG written = 0;
    const int count = GetNumItems();
    isave->BeginChunk(kCountChunk);
    isave->Write(&count, sizeof(count), &written);
    isave->EndChunk();
    return IO_OK;
}

IOResult IRefTargContainer::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        if (iload->CurChunkID() == kCountChunk) {
            int count = 0;
            ULONG read = 0;
            if (iload->Read(&count, sizeof(count), &read) != IO_OK || count < 0 ||
                count > kMaxItems)
                return IO_ERROR;
            items_.assign(static_cast<std::size_t>(count), nullptr);
        }
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return res == IO_END ? IO_OK : IO_ERROR;
}

namespace {
host::BuiltinClassDesc theRefTargContainerClass(
    L"ReferenceTargetContainer", SCLASS_REFTARGET_CONTAINER, REFTARG_CONTAINER_CLASS_ID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new IRefTargContainer); }, L"", 0);
} // namespace
