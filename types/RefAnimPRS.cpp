#include "types/RefAnimPRS.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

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
