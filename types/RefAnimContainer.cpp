#include "types/RefAnimContainer.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimContainer::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCONTAINER));
}

namespace {

class RefAnimContainerClassDesc : public TorvanesClassDesc {
public:
    RefAnimContainerClassDesc()
        : TorvanesClassDesc(L"RefAnimContainer", IDS_CLASS_REFANIMCONTAINER, REFANIM_SUPERCLASS_ID,
                            RefAnimContainer::kClassID) {}
    void* Create(BOOL) override { return new RefAnimContainer(); }
};

} // namespace

ClassDesc2* GetRefAnimContainerDesc() {
    static RefAnimContainerClassDesc theDesc;
    return &theDesc;
}
