#include "core/EmptyShape.h"

#include "core/torvanesclassdesc.h"
#include "resources/resource.h"

namespace {

class EmptyShapeClassDesc : public TorvanesClassDesc {
public:
    EmptyShapeClassDesc()
        : TorvanesClassDesc(L"EmptyShape", IDS_CLASS_EMPTYSHAPE, SCLASS_SHAPE,
                            EMPTYSHAPE_CLASS_ID) {}
    void* Create(BOOL) override { return new EmptyShape(); }
};

EmptyShapeClassDesc theDesc;

} // namespace

ClassDesc2* GetEmptyShapeDesc() {
    return &theDesc;
}
