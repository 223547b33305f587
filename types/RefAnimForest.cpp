#include "types/RefAnimForest.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefTargetHandle RefAnimForest::Clone(RemapDir& remap) {
    auto* copy = new RefAnimForest();
    BaseClone(this, copy, remap);
    return copy;
}

BOOL RefAnimForest::IgnoresChangeParts(PartID partMask) {
    return partMask == 2 ? RefAnim::IgnoresChangeParts(partMask) : TRUE;
}

WStr RefAnimForest::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMFOREST));
}

namespace {

class RefAnimForestClassDesc : public TorvanesClassDesc {
public:
    RefAnimForestClassDesc()
        : TorvanesClassDesc(L"RefAnimForest", IDS_CLASS_REFANIMFOREST, REFANIM_SUPERCLASS_ID,
                            RefAnimForest::kClassID) {}
    void* Create(BOOL) override { return new RefAnimForest(); }
};

} // namespace

ClassDesc2* GetRefAnimForestDesc() {
    static RefAnimForestClassDesc theDesc;
    return &theDesc;
}
