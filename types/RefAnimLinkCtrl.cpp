#include "types/RefAnimLinkCtrl.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/iparamb2.h"

namespace {

constexpr Class_ID kLinkControl{0x873fe764, 0xaabe8601};

ReferenceTarget* LinkBlockOf(Animatable* a) {
    return a ? a->GetParamBlock(0) : nullptr;
}

} // namespace

RefTargetHandle RefAnimLinkCtrl::GetReference(int i) {
    return i <= 0 ? RefAnim::GetReference(0) : LinkParamsRef;
}

void RefAnimLinkCtrl::SetReference(int i, RefTargetHandle target) {
    if (i <= 0)
        RefAnim::SetReference(0, target);
    else
        LinkParamsRef = target;
}

RefResult RefAnimLinkCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                            RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle) {
        if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && hTarget == Anim && Anim &&
            !TestOverriddenFlag(REFANIM_MODIFIED) && LinkBlockOf(Anim) != LinkParamsRef)
            SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        return REF_STOP;
    }
    if (IsUndoingOrRedoing()) return REF_STOP;
    if (message == REFMSG_CHANGE && hTarget && hTarget == LinkParamsRef &&
        !TestOverriddenFlag(REFANIM_MODIFIED))
        SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnimLinkCtrl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimLinkCtrl();
    BaseClone(this, copy, remap);
    return copy;
}

RefResult RefAnimLinkCtrl::SetAnim(Animatable* a) {
    if (a) ReplaceReference(1, LinkBlockOf(a));
    return RefAnim::SetAnim(a);
}

void RefAnimLinkCtrl::Override(Animatable* root) {
    if (!Anim) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != kLinkControl)
        return;
    if (found != Anim) {
        auto* reloaded = static_cast<ReferenceTarget*>(found);
        if (TestOverriddenFlag(REFANIM_MODIFIED)) {
            ReplaceRefAndNotify(Anim, reloaded->GetReference(0), 0);
            TransferAndDelete(reloaded, Anim);
        } else {
            RefAnimLinkCtrl::SetAnim(found);
        }
    }
    PathByNumber = numbers;
}

WStr RefAnimLinkCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLINKCTRL));
}

namespace {

class RefAnimLinkCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimLinkCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimLinkCtrl", IDS_CLASS_REFANIMLINKCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimLinkCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLinkCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimLinkCtrlDesc() {
    static RefAnimLinkCtrlClassDesc theDesc;
    return &theDesc;
}
