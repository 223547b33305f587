#include "refanim/RefAnimPblock.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimPblock::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPBLOCK));
}

namespace {

class RefAnimPblockClassDesc : public TorvanesClassDesc {
public:
    RefAnimPblockClassDesc()
        : TorvanesClassDesc(L"RefAnimPblock", IDS_CLASS_REFANIMPBLOCK, REFANIM_SUPERCLASS_ID,
                            RefAnimPblock::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPblock(); }
};

} // namespace

ClassDesc2* GetRefAnimPblockDesc() {
    static RefAnimPblockClassDesc theDesc;
    return &theDesc;
}
