#include "refanim/RefAnimPblock2.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefAnimPblock2::RefAnimPblock2(BYTE tabResizeOverride, int undoAsOneStep)
    : TabResizeOverride(tabResizeOverride), UndoAsOneStep(undoAsOneStep) {}

int RefAnimPblock2::GetTypeCode() {
    switch (TabResizeOverride) {
    case 1:
        return 0x230029;
    case 2:
        return 0x23002a;
    case 0:
        return UndoAsOneStep ? 0x30036 : 0x230004;
    default:
        return 0x230004;
    }
}

WStr RefAnimPblock2::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPBLOCK2));
}

namespace {

class RefAnimPblock2ClassDesc : public TorvanesClassDesc {
public:
    RefAnimPblock2ClassDesc()
        : TorvanesClassDesc(L"RefAnimPblock2", IDS_CLASS_REFANIMPBLOCK2, REFANIM_SUPERCLASS_ID,
                            RefAnimPblock2::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPblock2(0, 0); }
};

} // namespace

ClassDesc2* GetRefAnimPblock2Desc() {
    static RefAnimPblock2ClassDesc theDesc;
    return &theDesc;
}
