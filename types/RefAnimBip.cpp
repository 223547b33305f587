#include "types/RefAnimBip.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimBip::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBIP));
}

namespace {

class RefAnimBipClassDesc : public TorvanesClassDesc {
public:
    RefAnimBipClassDesc()
        : TorvanesClassDesc(L"RefAnimBip", IDS_CLASS_REFANIMBIP, REFANIM_SUPERCLASS_ID,
                            RefAnimBip::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBip(); }
};

} // namespace

ClassDesc2* GetRefAnimBipDesc() {
    static RefAnimBipClassDesc theDesc;
    return &theDesc;
}
