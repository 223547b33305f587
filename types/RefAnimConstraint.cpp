#include "types/RefAnimConstraint.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimConstraint::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCONSTRAINT));
}

namespace {

class RefAnimConstraintClassDesc : public TorvanesClassDesc {
public:
    RefAnimConstraintClassDesc()
        : TorvanesClassDesc(L"RefAnimConstraint", IDS_CLASS_REFANIMCONSTRAINT,
                            REFANIM_SUPERCLASS_ID, RefAnimConstraint::kClassID) {}
    void* Create(BOOL) override { return new RefAnimConstraint(); }
};

} // namespace

ClassDesc2* GetRefAnimConstraintDesc() {
    static RefAnimConstraintClassDesc theDesc;
    return &theDesc;
}
