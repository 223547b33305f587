#include "types/RefAnimBevelProfile.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimBevelProfile::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBEVELPROFILE));
}

namespace {

class RefAnimBevelProfileClassDesc : public TorvanesClassDesc {
public:
    RefAnimBevelProfileClassDesc()
        : TorvanesClassDesc(L"RefAnimBevelProfile", IDS_CLASS_REFANIMBEVELPROFILE,
                            REFANIM_SUPERCLASS_ID, RefAnimBevelProfile::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBevelProfile(); }
};

} // namespace

ClassDesc2* GetRefAnimBevelProfileDesc() {
    static RefAnimBevelProfileClassDesc theDesc;
    return &theDesc;
}
