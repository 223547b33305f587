#include "types/RefAnimRailClone.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimRailClone::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMRAILCLONE));
}

namespace {

class RefAnimRailCloneClassDesc : public TorvanesClassDesc {
public:
    RefAnimRailCloneClassDesc()
        : TorvanesClassDesc(L"RefAnimRailClone", IDS_CLASS_REFANIMRAILCLONE, REFANIM_SUPERCLASS_ID,
                            RefAnimRailClone::kClassID) {}
    void* Create(BOOL) override { return new RefAnimRailClone(); }
};

} // namespace

ClassDesc2* GetRefAnimRailCloneDesc() {
    static RefAnimRailCloneClassDesc theDesc;
    return &theDesc;
}
