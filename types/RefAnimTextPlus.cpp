#include "types/RefAnimTextPlus.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimTextPlus::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMTEXTPLUS));
}

namespace {

class RefAnimTextPlusClassDesc : public TorvanesClassDesc {
public:
    RefAnimTextPlusClassDesc()
        : TorvanesClassDesc(L"RefAnimTextPlus", IDS_CLASS_REFANIMTEXTPLUS, REFANIM_SUPERCLASS_ID,
                            RefAnimTextPlus::kClassID) {}
    void* Create(BOOL) override { return new RefAnimTextPlus(); }
};

} // namespace

ClassDesc2* GetRefAnimTextPlusDesc() {
    static RefAnimTextPlusClassDesc theDesc;
    return &theDesc;
}
