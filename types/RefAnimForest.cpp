#include "types/RefAnimForest.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimForest::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMFOREST));
}

namespace {

class RefAnimForestClassDesc : public TorvanesClassDesc {
public:
    RefAnimForestClassDesc()
        : TorvanesClassDesc(L"RefAnimForest", IDS_CLASS_REFANIMFOREST, REFANIM_SUPERCLASS_ID,
                            RefAnimForest::kClassID) {}
    void* Create(BOOL) override { return new RefAnimForest(); }
};

} // namespace

ClassDesc2* GetRefAnimForestDesc() {
    static RefAnimForestClassDesc theDesc;
    return &theDesc;
}
