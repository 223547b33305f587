#include "core/EmptyBaseObject.h"

#include "core/torvanesclassdesc.h"
#include "resources/resource.h"

namespace {

class EmptyBaseObjectClassDesc : public TorvanesClassDesc {
public:
    EmptyBaseObjectClassDesc()
        : TorvanesClassDesc(L"EmptyBaseObject", IDS_CLASS_EMPTYBASEOBJECT, SCLASS_GEOMOBJECT,
                            EMPTYBASEOBJECT_CLASS_ID) {}
    void* Create(BOOL) override { return new EmptyBaseObject(); }
};

EmptyBaseObjectClassDesc theDesc;

} // namespace

ClassDesc2* GetEmptyBaseObjectDesc() {
    return &theDesc;
}
