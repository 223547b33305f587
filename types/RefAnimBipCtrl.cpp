#include "types/RefAnimBipCtrl.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimBipCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBIPCTRL));
}

namespace {

class RefAnimBipCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimBipCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimBipCtrl", IDS_CLASS_REFANIMBIPCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimBipCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBipCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimBipCtrlDesc() {
    static RefAnimBipCtrlClassDesc theDesc;
    return &theDesc;
}
