#include "types/RefAnimListCtrl.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimListCtrl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLISTCTRL));
}

namespace {

class RefAnimListCtrlClassDesc : public TorvanesClassDesc {
public:
    RefAnimListCtrlClassDesc()
        : TorvanesClassDesc(L"RefAnimListCtrl", IDS_CLASS_REFANIMLISTCTRL, REFANIM_SUPERCLASS_ID,
                            RefAnimListCtrl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimListCtrl(); }
};

} // namespace

ClassDesc2* GetRefAnimListCtrlDesc() {
    static RefAnimListCtrlClassDesc theDesc;
    return &theDesc;
}
