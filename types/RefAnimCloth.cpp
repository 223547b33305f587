#include "types/RefAnimCloth.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimCloth::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCLOTH));
}

namespace {

class RefAnimClothClassDesc : public TorvanesClassDesc {
public:
    RefAnimClothClassDesc()
        : TorvanesClassDesc(L"RefAnimCloth", IDS_CLASS_REFANIMCLOTH, REFANIM_SUPERCLASS_ID,
                            RefAnimCloth::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCloth(); }
};

} // namespace

ClassDesc2* GetRefAnimClothDesc() {
    static RefAnimClothClassDesc theDesc;
    return &theDesc;
}
