#include "types/RefAnimMod.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimMod::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMOD));
}

void SetOverriddenFlagWithoutLocDep(RefAnim& record, BYTE mask, BOOL on, BOOL undoable) {
    if (mask == REFANIM_LOCDEP) return;
    record.RefAnim::SetOverriddenFlag(mask, on, undoable);
}

void RefAnimMod::SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) {
    SetOverriddenFlagWithoutLocDep(*this, mask, on, undoable);
}

namespace {

class RefAnimModClassDesc : public TorvanesClassDesc {
public:
    RefAnimModClassDesc()
        : TorvanesClassDesc(L"RefAnimMod", IDS_CLASS_REFANIMMOD, REFANIM_SUPERCLASS_ID,
                            RefAnimMod::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMod(); }
};

} // namespace

ClassDesc2* GetRefAnimModDesc() {
    static RefAnimModClassDesc theDesc;
    return &theDesc;
}
