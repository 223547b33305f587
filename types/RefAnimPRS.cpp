#include "types/RefAnimPRS.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/control.h"

namespace {

constexpr Class_ID kPRSControl{0x2005, 0};

Control* AsControl(Animatable* a) {
    return a ? static_cast<Control*>(a->GetInterface(I_CONTROL)) : nullptr;
}

} // namespace

RefTargetHandle RefAnimPRS::GetReference(int i) {
    switch (i) {
    case 1:
        return PosCtrlRef;
    case 2:
        return RotCtrlRef;
    case 3:
        return ScaleCtrlRef;
    default:
        return i <= 0 ? RefAnim::GetReference(0) : nullptr;
    }
}

void RefAnimPRS::SetReference(int i, RefTargetHandle target) {
    switch (i) {
    case 1:
        PosCtrlRef = target;
        break;
    case 2:
        RotCtrlRef = target;
        break;
    case 3:
        ScaleCtrlRef = target;
        break;
    default:
        if (i <= 0) RefAnim::SetReference(0, target);
    }
}

BOOL RefAnimPRS::DependsOnAnim(ReferenceTarget* target) {
    if (target && (target == PosCtrlRef || target == RotCtrlRef || target == ScaleCtrlRef))
        return FALSE;
    return RefAnim::DependsOnAnim(target);
}

bool RefAnimPRS::HoldsCurrentSubs() {
    Control* c = AsControl(Anim);
    if (!c) return false;
    return c->GetPositionController() == PosCtrlRef && c->GetRotationController() == RotCtrlRef &&
           c->GetScaleController() == ScaleCtrlRef;
}

RefResult RefAnimPRS::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                       RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle) {
        if (!TestOverriddenFlag(REFANIM_MODIFIED) && hTarget == Anim && Anim &&
            message == REFMSG_SUBANIM_STRUCTURE_CHANGED && !HoldsCurrentSubs())
            SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
        return REF_STOP;
    }
    if (IsUndoingOrRedoing() || message != REFMSG_CHANGE || partID != 0) return REF_STOP;
    if (hTarget != Anim) {
        SubCtrlChanged = 1;
        return REF_STOP;
    }
    if (TestOverriddenFlag(REFANIM_MODIFIED)) return REF_STOP;
    if (SubCtrlChanged == 1) {
        SubCtrlChanged = 0;
        return REF_STOP;
    }
    SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnimPRS::Clone(RemapDir& remap) {
    auto* copy = new RefAnimPRS();
    BaseClone(this, copy, remap);
    return copy;
}

RefResult RefAnimPRS::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    if (Control* c = AsControl(Anim)) {
        ReplaceReference(1, c->GetPositionController());
        ReplaceReference(2, c->GetRotationController());
        ReplaceReference(3, c->GetScaleController());
    }
    return result;
}

void RefAnimPRS::Override(Animatable* root) {
    if (!Anim) return;
    if (TestOverriddenFlag(REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != kPRSControl)
        return;
    if (found != Anim) {
        if (TestOverriddenFlag(REFANIM_MODIFIED)) {
            // The local controller stays, fed with the reloaded sub-controllers.
            auto* reloaded = static_cast<ReferenceTarget*>(found);
            for (int i = 0; i < 3; ++i)
                Anim->ReplaceReference(i, reloaded->GetReference(i));
            TransferAndDelete(reloaded, Anim);
            MarkTwinsModified();
        } else {
            RefAnimPRS::SetAnim(found);
        }
    }
    PathByNumber = numbers;
}

WStr RefAnimPRS::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPRS));
}

namespace {

class RefAnimPRSClassDesc : public TorvanesClassDesc {
public:
    RefAnimPRSClassDesc()
        : TorvanesClassDesc(L"RefAnimPRS", IDS_CLASS_REFANIMPRS, REFANIM_SUPERCLASS_ID,
                            RefAnimPRS::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPRS(); }
};

} // namespace

ClassDesc2* GetRefAnimPRSDesc() {
    static RefAnimPRSClassDesc theDesc;
    return &theDesc;
}
