#include "types/RefAnimLinkedXForm.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimLinkedXForm::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLINKEDXFORM));
}

namespace {

class RefAnimLinkedXFormClassDesc : public TorvanesClassDesc {
public:
    RefAnimLinkedXFormClassDesc()
        : TorvanesClassDesc(L"RefAnimLinkedXForm", IDS_CLASS_REFANIMLINKEDXFORM,
                            REFANIM_SUPERCLASS_ID, RefAnimLinkedXForm::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLinkedXForm(); }
};

} // namespace

ClassDesc2* GetRefAnimLinkedXFormDesc() {
    static RefAnimLinkedXFormClassDesc theDesc;
    return &theDesc;
}
