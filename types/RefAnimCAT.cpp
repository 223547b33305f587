#include "types/RefAnimCAT.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimCAT::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCAT));
}

namespace {

class RefAnimCATClassDesc : public TorvanesClassDesc {
public:
    RefAnimCATClassDesc()
        : TorvanesClassDesc(L"RefAnimCAT", IDS_CLASS_REFANIMCAT, REFANIM_SUPERCLASS_ID,
                            RefAnimCAT::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCAT(); }
};

} // namespace

ClassDesc2* GetRefAnimCATDesc() {
    static RefAnimCATClassDesc theDesc;
    return &theDesc;
}
