#include "types/RefAnimPointObj.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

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
