#include "types/RefAnimPointObj.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

namespace {

// A NURBS object reports its own surface updates with this part alone.
constexpr PartID kNurbsUpdatePart = 1;

} // namespace

RefResult RefAnimPointObj::NotifyRefChanged(const Interval&, RefTargetHandle hTarget,
                                            PartID& partID, RefMessage message, BOOL) {
    if (IsModifierSwitchChange(hTarget, message)) return REF_STOP;
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing()) return REF_STOP;
    if (TestOverriddenFlag(REFANIM_MODIFIED) || !Anim || hTarget != Anim ||
        message != REFMSG_CHANGE)
        return REF_STOP;
    if (IgnoresChangeParts(partID) || (partID == kNurbsUpdatePart && IsNurbs)) return REF_STOP;
    SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

void RefAnimPointObj::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    if (i == 0 && target) IsNurbs = target->ClassID().PartA() == kNurbsClassPartA ? 1 : 0;
}

RefTargetHandle RefAnimPointObj::Clone(RemapDir& remap) {
    auto* copy = new RefAnimPointObj();
    BaseClone(this, copy, remap);
    return copy;
}

WStr RefAnimPointObj::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPOINTOBJ));
}

namespace {

class RefAnimPointObjClassDesc : public TorvanesClassDesc {
public:
    RefAnimPointObjClassDesc()
        : TorvanesClassDesc(L"RefAnimPointObj", IDS_CLASS_REFANIMPOINTOBJ, REFANIM_SUPERCLASS_ID,
                            RefAnimPointObj::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPointObj(); }
};

} // namespace

ClassDesc2* GetRefAnimPointObjDesc() {
    static RefAnimPointObjClassDesc theDesc;
    return &theDesc;
}
