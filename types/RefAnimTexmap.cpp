#include "types/RefAnimTexmap.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimTexmap::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMTEXMAP));
}

namespace {

class RefAnimTexmapClassDesc : public TorvanesClassDesc {
public:
    RefAnimTexmapClassDesc()
        : TorvanesClassDesc(L"RefAnimTexmap", IDS_CLASS_REFANIMTEXMAP, REFANIM_SUPERCLASS_ID,
                            RefAnimTexmap::kClassID) {}
    void* Create(BOOL) override { return new RefAnimTexmap(); }
};

} // namespace

ClassDesc2* GetRefAnimTexmapDesc() {
    static RefAnimTexmapClassDesc theDesc;
    return &theDesc;
}
