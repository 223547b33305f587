#include "types/RefAnimDataChannel.h"

#include "core/codes.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/datachannel.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/notify.h"
#include "sdk/refmessages.h"
#include "sdk/superclasses.h"

namespace {

IParamBlock2* ListBlockOf(Animatable* a) {
    return a ? a->GetParamBlock(0) : nullptr;
}

// Entry i's target, or null for an entry the modifier labels "Deleted".
ReferenceTarget* ListEntry(IParamBlock2* pb, int i) {
    if (pb->GetLocalName(DATA_CHANNEL_OPERATORS, i) == WStr(L"Deleted")) return nullptr;
    return pb->GetReferenceTarget(DATA_CHANNEL_OPERATORS, 0, i);
}

} // namespace

RefAnimDataChannel::~RefAnimDataChannel() {
    StopWaiting();
}

IOResult RefAnimDataChannel::Load(ILoad* iload) {
    const IOResult res = RefAnim::Load(iload);
    ListPending = true;
    if (!Waiting) {
        RegisterNotification(&RefAnimDataChannel::OnOperationEnd, this, OperationEndNotification);
        Waiting = true;
    }
    return res;
}

void RefAnimDataChannel::OnOperationEnd(void* param, NotifyInfo*) {
    auto* record = static_cast<RefAnimDataChannel*>(param);
    record->StopWaiting();
    if (record->ListPending) record->StoreListTargets();
}

void RefAnimDataChannel::StopWaiting() {
    if (!Waiting) return;
    UnRegisterNotification(&RefAnimDataChannel::OnOperationEnd, this, OperationEndNotification);
    Waiting = false;
}

WStr RefAnimDataChannel::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMDATACHANNEL));
}

RefTargetHandle RefAnimDataChannel::Clone(RemapDir& remap) {
    auto* copy = new RefAnimDataChannel();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimDataChannel::StoreListTargets() {
    IParamBlock2* pb = ListBlockOf(Anim);
    if (!pb) return;
    const int count = pb->Count(DATA_CHANNEL_OPERATORS);
    ListTargets.SetCount(count);
    for (int i = 0; i < count; ++i)
        ListTargets[i] = ListEntry(pb, i);
    ListPending = false;
}

void RefAnimDataChannel::CompareListTargets() {
    IParamBlock2* pb = ListBlockOf(Anim);
    if (TestOverriddenFlag(REFANIM_MODIFIED) || !pb) return;
    // Before the open has ended the modifier is as it was saved, when it was compared.
    if (ListPending) {
        StoreListTargets();
        return;
    }
    const int count = pb->Count(DATA_CHANNEL_OPERATORS);
    bool differs = count != ListTargets.Count();
    for (int i = 0; !differs && i < count; ++i)
        differs = ListEntry(pb, i) != ListTargets[i];
    if (differs) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimDataChannel::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    StoreListTargets();
    const int state = GetOperationState();
    if (state != OpLoad && state != OpAdvancedReset)
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, FALSE);
    return result;
}

RefResult RefAnimDataChannel::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                               RefMessage message, BOOL) {
    HoldMarkWithEdit(hTarget, message);
    return REF_STOP;
}

void RefAnimDataChannel::Collect(Animatable* root) {
    RefAnim::Collect(root);
    CompareListTargets();
}

void RefAnimDataChannel::Override(Animatable* root) {
    if (!Anim) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != DATA_CHANNEL_CLASS_ID)
        return;
    if (!parent || parent->SuperClassID() != SCLASS_DERIVED_OBJECT) {
        RefAnim::Override(root);
        return;
    }
    if (!TestOverriddenFlag(REFANIM_MODIFIED) || Anim->ClassID() != found->ClassID()) return;
    auto* holder = static_cast<IDerivedObject*>(parent);
    int position = index - 1;
    LocateModifier(&holder, &position);
    if (!holder) return;
    holder->DeleteModifier(position);
    holder->AddModifier(static_cast<Modifier*>(Anim), nullptr, position);
    PathByNumber = numbers;
}

namespace {

class RefAnimDataChannelClassDesc : public TorvanesClassDesc {
public:
    RefAnimDataChannelClassDesc()
        : TorvanesClassDesc(L"RefAnimDataChannel", IDS_CLASS_REFANIMDATACHANNEL,
                            REFANIM_SUPERCLASS_ID, RefAnimDataChannel::kClassID) {}
    void* Create(BOOL) override { return new RefAnimDataChannel(); }
};

} // namespace

ClassDesc2* GetRefAnimDataChannelDesc() {
    static RefAnimDataChannelClassDesc theDesc;
    return &theDesc;
}
