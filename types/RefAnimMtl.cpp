#include "types/RefAnimMtl.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimMtl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMTL));
}

namespace {

class RefAnimMtlClassDesc : public TorvanesClassDesc {
public:
    RefAnimMtlClassDesc()
        : TorvanesClassDesc(L"RefAnimMtl", IDS_CLASS_REFANIMMTL, REFANIM_SUPERCLASS_ID,
                            RefAnimMtl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMtl(); }
};

} // namespace

ClassDesc2* GetRefAnimMtlDesc() {
    static RefAnimMtlClassDesc theDesc;
    return &theDesc;
}
