#include "types/RefAnimCA.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimCA::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCA));
}

namespace {

class RefAnimCAClassDesc : public TorvanesClassDesc {
public:
    RefAnimCAClassDesc()
        : TorvanesClassDesc(L"RefAnimCA", IDS_CLASS_REFANIMCA, REFANIM_SUPERCLASS_ID,
                            RefAnimCA::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCA(); }
};

} // namespace

ClassDesc2* GetRefAnimCADesc() {
    static RefAnimCAClassDesc theDesc;
    return &theDesc;
}
