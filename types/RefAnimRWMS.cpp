#include "types/RefAnimRWMS.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimRWMS::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMRWMS));
}

namespace {

class RefAnimRWMSClassDesc : public TorvanesClassDesc {
public:
    RefAnimRWMSClassDesc()
        : TorvanesClassDesc(L"RefAnimRWMS", IDS_CLASS_REFANIMRWMS, REFANIM_SUPERCLASS_ID,
                            RefAnimRWMS::kClassID) {}
    void* Create(BOOL) override { return new RefAnimRWMS(); }
};

} // namespace

ClassDesc2* GetRefAnimRWMSDesc() {
    static RefAnimRWMSClassDesc theDesc;
    return &theDesc;
}
