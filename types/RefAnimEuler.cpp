#include "types/RefAnimEuler.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimEuler::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMEULER));
}

namespace {

class RefAnimEulerClassDesc : public TorvanesClassDesc {
public:
    RefAnimEulerClassDesc()
        : TorvanesClassDesc(L"RefAnimEuler", IDS_CLASS_REFANIMEULER, REFANIM_SUPERCLASS_ID,
                            RefAnimEuler::kClassID) {}
    void* Create(BOOL) override { return new RefAnimEuler(); }
};

} // namespace

ClassDesc2* GetRefAnimEulerDesc() {
    static RefAnimEulerClassDesc theDesc;
    return &theDesc;
}
