#include "records/RefMaterial.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefMaterial::RefMaterial(BOOL loading) : RefBase(loading) {}

WStr RefMaterial::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFMATERIAL));
}

namespace {

class RefMaterialClassDesc : public TorvanesClassDesc {
public:
    RefMaterialClassDesc()
        : TorvanesClassDesc(L"RefMaterial", IDS_CLASS_REFMATERIAL, REFBASE_SUPERCLASS_ID,
                            REFMATERIAL_CLASS_ID) {}
    void* Create(BOOL loading) override { return new RefMaterial(loading); }
};

} // namespace

ClassDesc2* GetRefMaterialDesc() {
    static RefMaterialClassDesc theDesc;
    return &theDesc;
}
