#include "types/RefAnimLayerCtrl.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimLayerCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLAYERCTRL));
}

namespace {

class RefAnimLayerCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimLayerCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimLayerCtrl", IDS_CLASS_REFANIMLAYERCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimLayerCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLayerCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimLayerCtrlDesc() {
    static RefAnimLayerCtrlClassDesc theDesc;
    return &theDesc;
}
