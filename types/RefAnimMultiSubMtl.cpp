#include "types/RefAnimMultiSubMtl.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimMultiSubMtl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMULTISUBMTL));
}

namespace {

class RefAnimMultiSubMtlClassDesc : public TorvanesClassDesc {
public:
    RefAnimMultiSubMtlClassDesc()
        : TorvanesClassDesc(L"RefAnimMultiSubMtl", IDS_CLASS_REFANIMMULTISUBMTL,
                            REFANIM_SUPERCLASS_ID, RefAnimMultiSubMtl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMultiSubMtl(); }
};

} // namespace

ClassDesc2* GetRefAnimMultiSubMtlDesc() {
    static RefAnimMultiSubMtlClassDesc theDesc;
    return &theDesc;
}
