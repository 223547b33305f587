#include "types/RefAnimIndepRefs.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimIndepRefs::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMINDEPREFS));
}

namespace {

class RefAnimIndepRefsClassDesc : public TorvanesClassDesc {
public:
    RefAnimIndepRefsClassDesc()
        : TorvanesClassDesc(L"RefAnimIndepRefs", IDS_CLASS_REFANIMINDEPREFS, REFANIM_SUPERCLASS_ID,
                            RefAnimIndepRefs::kClassID) {}
    void* Create(BOOL) override { return new RefAnimIndepRefs(); }
};

} // namespace

ClassDesc2* GetRefAnimIndepRefsDesc() {
    static RefAnimIndepRefsClassDesc theDesc;
    return &theDesc;
}
