#include "types/RefAnimDerivObj.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimDerivObj::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMDERIVOBJ));
}

namespace {

class RefAnimDerivObjClassDesc : public TorvanesClassDesc {
public:
    RefAnimDerivObjClassDesc()
        : TorvanesClassDesc(L"RefAnimDerivObj", IDS_CLASS_REFANIMDERIVOBJ, REFANIM_SUPERCLASS_ID,
                            RefAnimDerivObj::kClassID) {}
    void* Create(BOOL) override { return new RefAnimDerivObj(); }
};

} // namespace

ClassDesc2* GetRefAnimDerivObjDesc() {
    static RefAnimDerivObjClassDesc theDesc;
    return &theDesc;
}
