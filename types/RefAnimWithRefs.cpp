#include "types/RefAnimWithRefs.h"

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "refanim/pathview.h"
#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "types/typechunks.h"

namespace {

constexpr Class_ID kSharedHolderA{0x18f81903, 0x19033fd2};
constexpr Class_ID kSharedHolderB{0x18f81902, 0x19033fd2};

bool IsParamBlockOf(Animatable* a, ReferenceTarget* item) {
    for (int j = 0; j < a->NumParamBlocks(); ++j)
        if (a->GetParamBlock(j) == item) return true;
    return false;
}

bool IsPathSubAnimOf(Animatable* a, ReferenceTarget* item) {
    const int count = NumPathSubAnims(a, nullptr, -1);
    for (int j = 0; j < count; ++j) {
        WStr name;
        if (GetPathSubAnim(a, nullptr, j, name, -1) == item) return true;
    }
    return false;
}

bool HasOtherDependent(ReferenceTarget* item, Animatable* a) {
    DependentIterator it(item);
    while (ReferenceMaker* maker = it.Next())
        if (maker != a) return true;
    return false;
}

} // namespace

void DeleteRefRange(ReferenceMaker* maker, int first, int count) {
    const std::uint64_t serial = maker->HostSerial();
    for (int i = first; i < first + count && host::IsLive(maker, serial); ++i)
        if (maker->GetReference(i)) maker->DeleteReference(i);
}

IOResult ReadHeldCount(ILoad* iload, int& count) {
    int value = 0;
    if (typechunks::ReadValue(iload, value) != IO_OK) return IO_ERROR;
    if (value < 0 || value > RefHolderInterface::kMaxRefs) return IO_ERROR;
    count = value;
    return IO_OK;
}

RefAnimWithRefs::~RefAnimWithRefs() {
    // The base's destructor would only see reference 0.
    DeleteAllRefs();
}

RefTargetHandle RefAnimWithRefs::GetReference(int i) {
    return i < 1 ? RefAnim::GetReference(i) : Held.At(i - 1);
}

void RefAnimWithRefs::SetReference(int i, RefTargetHandle target) {
    if (i < 1)
        RefAnim::SetReference(i, target);
    else
        Held.Set(i - 1, target);
}

BOOL RefAnimWithRefs::DependsOnAnim(ReferenceTarget* target) {
    return target == Anim ? RefAnim::DependsOnAnim(target) : FALSE;
}

bool RefAnimWithRefs::IsSharedItem(Animatable* a, ReferenceTarget* item) {
    switch (item->SuperClassID()) {
    case SCLASS_NODE:
        return true;
    case SCLASS_PARAMBLOCK2:
        if (IsParamBlockOf(a, item)) return true;
        break;
    case SCLASS_REFTARGET_CONTAINER:
        if (item->ClassID() == kSharedHolderA || item->ClassID() == kSharedHolderB) return true;
        break;
    default:
        if (IsPathSubAnimOf(a, item)) return true;
        break;
    }
    return HasOtherDependent(item, a);
}

RefResult RefAnimWithRefs::SetAnim(Animatable* a) {
    auto* maker = a && a->IsRefMaker() ? static_cast<ReferenceMaker*>(a) : nullptr;
    if (TestOverriddenFlag(REFANIM_MODIFIED) || !maker || maker->NumRefs() < 1)
        return RefAnim::SetAnim(a);
    std::vector<ReferenceTarget*> kept;
    for (int i = 0; i < maker->NumRefs(); ++i) {
        ReferenceTarget* item = maker->GetReference(i);
        if (item && IsSharedItem(a, item)) kept.push_back(item);
    }
    if (kept.empty()) return RefAnim::SetAnim(a);
    DeleteRefRange(this, 1, Held.Count());
    ResizeHeld(static_cast<int>(kept.size()));
    for (std::size_t k = 0; k < kept.size(); ++k)
        ReplaceReference(static_cast<int>(k) + 1, kept[k]);
    return RefAnim::SetAnim(a);
}

RefResult RefAnimWithRefs::NotifyRefChanged(const Interval&, RefTargetHandle hTarget,
                                            PartID& partID, RefMessage message, BOOL) {
    if (IsModifierSwitchChange(hTarget, message)) return REF_STOP;
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing()) return REF_STOP;
    if (message == REFMSG_CHANGE_TRACKING && hTarget == Anim) {
        if (partID == 0 || partID == 1) TrackChanges = static_cast<int>(partID);
        return REF_STOP;
    }
    if (TrackChanges != 1 || message != REFMSG_CHANGE || IgnoresChangeParts(partID))
        return REF_STOP;
    if (hTarget != Anim) {
        ChangeFromHeldRef = 1;
        return REF_STOP;
    }
    if (TestOverriddenFlag(REFANIM_MODIFIED)) return REF_STOP;
    if (ChangeFromHeldRef)
        ChangeFromHeldRef = 0;
    else
        MarkModified();
    return REF_STOP;
}

RefTargetHandle RefAnimWithRefs::Clone(RemapDir& remap) {
    auto* copy = new RefAnimWithRefs();
    BaseClone(this, copy, remap);
    return copy;
}

IOResult RefAnimWithRefs::Save(ISave* isave) {
    if (const IOResult base = typechunks::WriteBaseChunk(*this, isave); base != IO_OK) return base;
    return typechunks::WriteValueChunk(isave, kHeldCountChunk, Held.Count());
}

IOResult RefAnimWithRefs::Load(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        if (id != kHeldCountChunk) return typechunks::ReadExtraChunk(*this, iload);
        int count = 0;
        const IOResult res = ReadHeldCount(iload, count);
        if (res == IO_OK) {
            DeleteRefRange(this, 1, Held.Count());
            ResizeHeld(count);
        }
        return res;
    });
}

WStr RefAnimWithRefs::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMWITHREFS));
}

namespace {

class RefAnimWithRefsClassDesc : public TorvanesClassDesc {
public:
    RefAnimWithRefsClassDesc()
        : TorvanesClassDesc(L"RefAnimWithRefs", IDS_CLASS_REFANIMWITHREFS, REFANIM_SUPERCLASS_ID,
                            RefAnimWithRefs::kClassID) {}
    void* Create(BOOL) override { return new RefAnimWithRefs(); }
};

} // namespace

ClassDesc2* GetRefAnimWithRefsDesc() {
    static RefAnimWithRefsClassDesc theDesc;
    return &theDesc;
}
