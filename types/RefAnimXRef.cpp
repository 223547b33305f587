#include "types/RefAnimXRef.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimXRef::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMXREF));
}

namespace {

class RefAnimXRefClassDesc : public TorvanesClassDesc {
public:
    RefAnimXRefClassDesc()
        : TorvanesClassDesc(L"RefAnimXRef", IDS_CLASS_REFANIMTEXMAP, REFANIM_SUPERCLASS_ID,
                            RefAnimXRef::kClassID) {}
    void* Create(BOOL) override { return new RefAnimXRef(); }
};

} // namespace

ClassDesc2* GetRefAnimXRefDesc() {
    static RefAnimXRefClassDesc theDesc;
    return &theDesc;
}
