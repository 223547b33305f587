#include "types/RefAnimMorpher.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimMorpher::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMORPHER));
}

namespace {

class RefAnimMorpherClassDesc : public TorvanesClassDesc {
public:
    RefAnimMorpherClassDesc()
        : TorvanesClassDesc(L"RefAnimMorpher", IDS_CLASS_REFANIMMORPHER, REFANIM_SUPERCLASS_ID,
                            RefAnimMorpher::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMorpher(); }
};

} // namespace

ClassDesc2* GetRefAnimMorpherDesc() {
    static RefAnimMorpherClassDesc theDesc;
    return &theDesc;
}
