#include "core/EmptyController.h"

#include "core/torvanesclassdesc.h"
#include "resources/resource.h"

void EmptyController::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
    auto* tm = static_cast<Matrix3*>(val);
    *tm = method == CTRL_RELATIVE ? storedTM * *tm : storedTM;
}

namespace {

class EmptyControllerClassDesc : public TorvanesClassDesc {
public:
    EmptyControllerClassDesc()
        : TorvanesClassDesc(L"EmptyController", IDS_CLASS_EMPTYCONTROLLER, SCLASS_CTRL_MATRIX3,
                            EMPTYCONTROLLER_CLASS_ID) {}
    void* Create(BOOL) override { return new EmptyController(); }
};

EmptyControllerClassDesc theDesc;

} // namespace

ClassDesc2* GetEmptyControllerDesc() {
    return &theDesc;
}
