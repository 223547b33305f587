#include "types/RefAnimCloth.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefNode.h"

namespace {

constexpr PartID kClothGeometryPart = 2;
constexpr PartID kGarmentUpdatePart = 0x23ff;

} // namespace

RefResult RefAnimCloth::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                         RefMessage message, BOOL) {
    if (IsUndoingOrRedoing() || GetOperationState() != OpIdle) return REF_STOP;
    if (TestOverriddenFlag(REFANIM_MODIFIED) || !Anim || hTarget != Anim ||
        message != REFMSG_CHANGE)
        return REF_STOP;
    const bool geometry = partID == kClothGeometryPart ||
                          (partID == kGarmentUpdatePart && Anim->ClassID() == kGarmentClassID);
    if (!geometry) return REF_STOP;
    if (RefNode* node = GetOwnerNode()) node->ReleaseOSModifiers();
    return REF_STOP;
}

RefTargetHandle RefAnimCloth::Clone(RemapDir& remap) {
    auto* copy = new RefAnimCloth();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimCloth::OnOwnerRelinked() {
    if (RefNode* node = GetOwnerNode()) node->ReleaseOSModifiers();
}

WStr RefAnimCloth::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCLOTH));
}

namespace {

class RefAnimClothClassDesc : public TorvanesClassDesc {
public:
    RefAnimClothClassDesc()
        : TorvanesClassDesc(L"RefAnimCloth", IDS_CLASS_REFANIMCLOTH, REFANIM_SUPERCLASS_ID,
                            RefAnimCloth::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCloth(); }
};

} // namespace

ClassDesc2* GetRefAnimClothDesc() {
    static RefAnimClothClassDesc theDesc;
    return &theDesc;
}
