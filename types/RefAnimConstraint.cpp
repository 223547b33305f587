#include "types/RefAnimConstraint.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/constraints.h"

namespace {

// The interface asked of each constraint class (by the first part of its Class_ID).
struct ConstraintInterface {
    ULONG partA;
    Interface_ID id;
};

constexpr ConstraintInterface kInterfaces[] = {
    {0x2011, PATH_CONSTRAINT_INTERFACE},
    {0x2019, POSITION_CONSTRAINT_INTERFACE},
    {0x2020, ORIENTATION_CONSTRAINT_INTERFACE},
    {0x2021, LOOKAT_CONSTRAINT_INTERFACE},
};

} // namespace

int RefAnimConstraint::ReadTargetCount() {
    if (!Anim || Anim->ClassID().PartB() != 0) return 0;
    for (const ConstraintInterface& c : kInterfaces) {
        if (Anim->ClassID().PartA() != c.partA) continue;
        auto* targets = dynamic_cast<IConstraintTargets*>(Anim->GetInterface(c.id));
        return targets ? targets->GetNumTargets() : 0;
    }
    return 0;
}

void RefAnimConstraint::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    if (i == 0 && Anim && !TestOverriddenFlag(REFANIM_MODIFIED)) TargetCount = ReadTargetCount();
}

RefResult RefAnimConstraint::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                              RefMessage message, BOOL) {
    if (IsUndoingOrRedoing() || GetOperationState() != OpIdle ||
        TestOverriddenFlag(REFANIM_MODIFIED) || hTarget != Anim ||
        message != REFMSG_SUBANIM_STRUCTURE_CHANGED)
        return REF_STOP;
    if (ReadTargetCount() != TargetCount) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnimConstraint::Clone(RemapDir& remap) {
    auto* copy = new RefAnimConstraint();
    BaseClone(this, copy, remap);
    return copy;
}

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
