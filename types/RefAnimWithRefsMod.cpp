#include "types/RefAnimWithRefsMod.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimWithRefsMod::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMWITHREFSMOD));
}

namespace {

class RefAnimWithRefsModClassDesc : public TorvanesClassDesc {
public:
    RefAnimWithRefsModClassDesc()
        : TorvanesClassDesc(L"RefAnimWithRefsMod", IDS_CLASS_REFANIMWITHREFSMOD,
                            REFANIM_SUPERCLASS_ID, RefAnimWithRefsMod::kClassID) {}
    void* Create(BOOL) override { return new RefAnimWithRefsMod(); }
};

} // namespace

ClassDesc2* GetRefAnimWithRefsModDesc() {
    static RefAnimWithRefsModClassDesc theDesc;
    return &theDesc;
}
