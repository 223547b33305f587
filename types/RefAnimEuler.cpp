#include "types/RefAnimEuler.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/eulerorder.h"

BYTE RefAnimEuler::ReadOrder() {
    auto* euler = Anim ? static_cast<IEulerControl*>(Anim->GetInterface(I_EULERCTRL)) : nullptr;
    return euler ? static_cast<BYTE>(euler->GetOrder() & 0xff) : 0;
}

void RefAnimEuler::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    if (i == 0 && Anim) EulerOrder = ReadOrder();
}

RefResult RefAnimEuler::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&,
                                         RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() ||
        TestOverriddenFlag(REFANIM_MODIFIED) || message != REFMSG_SUBANIM_STRUCTURE_CHANGED)
        return REF_STOP;
    if (ReadOrder() != EulerOrder) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnimEuler::Clone(RemapDir& remap) {
    auto* copy = new RefAnimEuler();
    BaseClone(this, copy, remap);
    return copy;
}

WStr RefAnimEuler::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMEULER));
}

namespace {

class RefAnimEulerClassDesc : public TorvanesClassDesc {
public:
    RefAnimEulerClassDesc()
        : TorvanesClassDesc(L"RefAnimEuler", IDS_CLASS_REFANIMEULER, REFANIM_SUPERCLASS_ID,
                            RefAnimEuler::kClassID) {}
    void* Create(BOOL) override { return new RefAnimEuler(); }
};

} // namespace

ClassDesc2* GetRefAnimEulerDesc() {
    static RefAnimEulerClassDesc theDesc;
    return &theDesc;
}
