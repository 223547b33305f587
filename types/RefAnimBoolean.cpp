#include "types/RefAnimBoolean.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimBoolean::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBOOLEAN));
}

namespace {

class RefAnimBooleanClassDesc : public TorvanesClassDesc {
public:
    RefAnimBooleanClassDesc()
        : TorvanesClassDesc(L"RefAnimBoolean", IDS_CLASS_REFANIMBOOLEAN, REFANIM_SUPERCLASS_ID,
                            RefAnimBoolean::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBoolean(); }
};

} // namespace

ClassDesc2* GetRefAnimBooleanDesc() {
    static RefAnimBooleanClassDesc theDesc;
    return &theDesc;
}
