#include "refanim/RefAnimLocDep.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimLocDep::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLOCDEP));
}

namespace {

class RefAnimLocDepClassDesc : public TorvanesClassDesc {
public:
    RefAnimLocDepClassDesc()
        : TorvanesClassDesc(L"RefAnimLocDep", IDS_CLASS_REFANIMLOCDEP, REFANIM_SUPERCLASS_ID,
                            RefAnimLocDep::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLocDep(); }
};

} // namespace

ClassDesc2* GetRefAnimLocDepDesc() {
    static RefAnimLocDepClassDesc theDesc;
    return &theDesc;
}
