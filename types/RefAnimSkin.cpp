#include "types/RefAnimSkin.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimSkin::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMSKIN));
}

namespace {

class RefAnimSkinClassDesc : public TorvanesClassDesc {
public:
    RefAnimSkinClassDesc()
        : TorvanesClassDesc(L"RefAnimSkin", IDS_CLASS_REFANIMSKIN, REFANIM_SUPERCLASS_ID,
                            RefAnimSkin::kClassID) {}
    void* Create(BOOL) override { return new RefAnimSkin(); }
};

} // namespace

ClassDesc2* GetRefAnimSkinDesc() {
    static RefAnimSkinClassDesc theDesc;
    return &theDesc;
}
