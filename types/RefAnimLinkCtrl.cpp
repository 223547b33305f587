#include "types/RefAnimLinkCtrl.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimLinkCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLINKCTRL));
}

namespace {

class RefAnimLinkCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimLinkCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimLinkCtrl", IDS_CLASS_REFANIMLINKCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimLinkCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLinkCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimLinkCtrlDesc() {
    static RefAnimLinkCtrlClassDesc theDesc;
    return &theDesc;
}
