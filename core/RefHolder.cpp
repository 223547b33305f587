#include "core/RefHolder.h"

#include "core/torvanesclassdesc.h"
#include "resources/resource.h"

namespace {

class RefHolderClassDesc : public TorvanesClassDesc {
public:
    RefHolderClassDesc()
        : TorvanesClassDesc(L"RefHolder", IDS_CLASS_REFHOLDER, SCLASS_GEOMOBJECT,
                            REFHOLDER_CLASS_ID) {}
    void* Create(BOOL) override { return new RefHolder(); }
};

RefHolderClassDesc theDesc;

} // namespace

ClassDesc2* GetRefHolderDesc() {
    return &theDesc;
}
