#include "types/RefAnimWithRefs.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimWithRefs::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMWITHREFS));
}

namespace {

class RefAnimWithRefsClassDesc : public TorvanesClassDesc {
public:
    RefAnimWithRefsClassDesc()
        : TorvanesClassDesc(L"RefAnimWithRefs", IDS_CLASS_REFANIMWITHREFS, REFANIM_SUPERCLASS_ID,
                            RefAnimWithRefs::kClassID) {}
    void* Create(BOOL) override { return new RefAnimWithRefs(); }
};

} // namespace

ClassDesc2* GetRefAnimWithRefsDesc() {
    static RefAnimWithRefsClassDesc theDesc;
    return &theDesc;
}
