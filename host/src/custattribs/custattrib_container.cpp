// The custom-attribute container: attributes held as references, the hooks through which
// every animatable allocates, frees and copies its container, and the user-level edits.

#include "sdk/chunkio.h"
#include "sdk/custattrib.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/classes/builtin_class.h"
#include "src/classes/slot_restore.h"
#include "src/custattribs/slot_count_io.h"

CustAttrib* ICustAttribContainer::GetCustAttrib(int i) const {
    return i >= 0 && i < GetNumCustAttribs() ? items_[static_cast<std::size_t>(i)] : nullptr;
}

void ICustAttribContainer::AppendCustAttrib(CustAttrib* ca) {
    InsertCustAttrib(GetNumCustAttribs(), ca);
}

bool ICustAttribContainer::InsertCustAttrib(int i, CustAttrib* ca) {
    if (i < 0 || i > GetNumCustAttribs()) return false;
    host::InsertRecorded(this, i, ca);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    return true;
}

void ICustAttribContainer::SetCustAttrib(int i, CustAttrib* ca) {
    if (i < 0 || i >= GetNumCustAttribs()) return;
    ReplaceReference(i, ca);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

void ICustAttribContainer::RemoveCustAttrib(int i) {
    if (i < 0 || i >= GetNumCustAttribs()) return;
    host::EraseRecorded(this, i);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

Animatable* ICustAttribContainer::SubAnim(int i) {
    return GetCustAttrib(i);
}

WStr ICustAttribContainer::SubAnimName(int i, bool localized) {
    CustAttrib* ca = GetCustAttrib(i);
    return ca ? WStr(ca->GetName(localized)) : WStr();
}

RefTargetHandle ICustAttribContainer::GetReference(int i) {
    return GetCustAttrib(i);
}

void ICustAttribContainer::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < GetNumCustAttribs())
        items_[static_cast<std::size_t>(i)] = dynamic_cast<CustAttrib*>(target);
}

void ICustAttribContainer::InsertSlot(int i) {
    if (i >= 0 && i <= GetNumCustAttribs()) items_.insert(items_.begin() + i, nullptr);
}

void ICustAttribContainer::EraseSlot(int i) {
    if (i >= 0 && i < GetNumCustAttribs()) items_.erase(items_.begin() + i);
}

RefTargetHandle ICustAttribContainer::Clone(RemapDir& remap) {
    auto* copy = new ICustAttribContainer(nullptr);
    remap.AddEntry(this, copy);
    for (int i = 0; i < GetNumCustAttribs(); ++i) {
        copy->InsertSlot(i);
        copy->ReplaceReference(i, remap.CloneRef(GetCustAttrib(i)));
    }
    return copy;
}

IOResult ICustAttribContainer::Save(ISave* isave) {
    return host::SaveSlotCount(isave, GetNumCustAttribs());
}

IOResult ICustAttribContainer::Load(ILoad* iload) {
    return host::LoadSlotCount(iload, items_);
}

namespace host {
namespace {

ICustAttribContainer* CreateContainer(Animatable* owner) {
    return new ICustAttribContainer(owner);
}

void DestroyContainer(ICustAttribContainer* container) {
    container->SetOwner(nullptr);
    container->DeleteMe();
}

void CopyContainer(Animatable* from, Animatable* to, RemapDir& remap) {
    ICustAttribContainer* source = from->GetCustAttribContainer();
    if (!source || !to) return;
    to->AllocCustAttribContainer();
    ICustAttribContainer* dest = to->GetCustAttribContainer();
    if (!dest) return;
    for (int i = 0; i < source->GetNumCustAttribs(); ++i)
        dest->AppendCustAttrib(static_cast<CustAttrib*>(remap.CloneRef(source->GetCustAttrib(i))));
}

// Installed before any animatable can ask for a container.
const bool hooksInstalled = [] {
    SetCustAttribContainerHooks({&CreateContainer, &DestroyContainer, &CopyContainer});
    return true;
}();

BuiltinClassDesc theContainerClass(
    L"CustAttribContainer", SCLASS_CUSTATTRIB_CONTAINER, CUSTATTRIB_CONTAINER_CLASS_ID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new ICustAttribContainer(nullptr)); }, L"",
    0);

void Announce(Animatable* owner, CustAttrib* ca) {
    if (auto* target = dynamic_cast<ReferenceTarget*>(owner)) {
        NotifyCustAttribChange info{target, ca};
        BroadcastNotification(NOTIFY_SUBANIM_STRUCTURE_CHANGED, &info);
    }
}

} // namespace

void AppendCustAttrib(Animatable* owner, CustAttrib* ca) {
    if (!owner || !ca) return;
    owner->AllocCustAttribContainer();
    ICustAttribContainer* container = owner->GetCustAttribContainer();
    if (!container) return;
    container->AppendCustAttrib(ca);
    Announce(owner, ca);
}

void RemoveCustAttrib(Animatable* owner, int i) {
    ICustAttribContainer* container = owner ? owner->GetCustAttribContainer() : nullptr;
    if (!container || i < 0 || i >= container->GetNumCustAttribs()) return;
    CustAttrib* ca = container->GetCustAttrib(i);
    container->RemoveCustAttrib(i);
    Announce(owner, ca);
}

} // namespace host
