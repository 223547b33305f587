#include "types/RefAnimPointMod.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimPointMod::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPOINTMOD));
}

namespace {

class RefAnimPointModClassDesc : public TorvanesClassDesc {
public:
    RefAnimPointModClassDesc()
        : TorvanesClassDesc(L"RefAnimPointMod", IDS_CLASS_REFANIMPOINTMOD, REFANIM_SUPERCLASS_ID,
                            RefAnimPointMod::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPointMod(); }
};

} // namespace

ClassDesc2* GetRefAnimPointModDesc() {
    static RefAnimPointModClassDesc theDesc;
    return &theDesc;
}
