#include "types/RefAnimLinkTM.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimLinkTM::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLINKTM));
}

namespace {

class RefAnimLinkTMClassDesc : public TorvanesClassDesc {
public:
    RefAnimLinkTMClassDesc()
        : TorvanesClassDesc(L"RefAnimLinkTM", IDS_CLASS_REFANIMLINKTM, REFANIM_SUPERCLASS_ID,
                            RefAnimLinkTM::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLinkTM(); }
};

} // namespace

ClassDesc2* GetRefAnimLinkTMDesc() {
    static RefAnimLinkTMClassDesc theDesc;
    return &theDesc;
}
