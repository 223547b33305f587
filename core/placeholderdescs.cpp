// Class descriptors of the placeholder objects and of the reference holder.
#include "core/placeholderdescs.h"

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/EmptyShape.h"
#include "core/RefHolder.h"
#include "core/torvanesclassdesc.h"
#include "resources/resource.h"

namespace {

class EmptyBaseObjectClassDesc : public TorvanesClassDesc {
public:
    EmptyBaseObjectClassDesc()
        : TorvanesClassDesc(L"EmptyBaseObject", IDS_CLASS_EMPTYBASEOBJECT, SCLASS_GEOMOBJECT,
                            EmptyBaseObject::kClassID) {}
    void* Create(BOOL) override { return new EmptyBaseObject(); }
};

class EmptyControllerClassDesc : public TorvanesClassDesc {
public:
    EmptyControllerClassDesc()
        : TorvanesClassDesc(L"EmptyController", IDS_CLASS_EMPTYCONTROLLER, SCLASS_CTRL_MATRIX3,
                            EmptyController::kClassID) {}
    void* Create(BOOL) override { return new EmptyController(); }
};

class RefHolderClassDesc : public TorvanesClassDesc {
public:
    RefHolderClassDesc()
        : TorvanesClassDesc(L"RefHolder", IDS_CLASS_REFHOLDER, SCLASS_GEOMOBJECT,
                            RefHolder::kClassID) {}
    void* Create(BOOL) override { return new RefHolder(); }
};

class EmptyShapeClassDesc : public TorvanesClassDesc {
public:
    EmptyShapeClassDesc()
        : TorvanesClassDesc(L"EmptyShape", IDS_CLASS_EMPTYSHAPE, SCLASS_SHAPE,
                            EmptyShape::kClassID) {}
    void* Create(BOOL) override { return new EmptyShape(); }
};

} // namespace

ClassDesc2* GetEmptyBaseObjectDesc() {
    static EmptyBaseObjectClassDesc desc;
    return &desc;
}

ClassDesc2* GetEmptyControllerDesc() {
    static EmptyControllerClassDesc desc;
    return &desc;
}

ClassDesc2* GetRefHolderDesc() {
    static RefHolderClassDesc desc;
    return &desc;
}

ClassDesc2* GetEmptyShapeDesc() {
    static EmptyShapeClassDesc desc;
    return &desc;
}
