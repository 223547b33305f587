#include "types/RefAnimCATCtrl.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimCATCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCATCTRL));
}

namespace {

class RefAnimCATCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimCATCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimCATCtrl", IDS_CLASS_REFANIMCATCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimCATCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCATCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimCATCtrlDesc() {
    static RefAnimCATCtrlClassDesc theDesc;
    return &theDesc;
}
