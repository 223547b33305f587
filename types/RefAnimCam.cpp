#include "types/RefAnimCam.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimCam::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCAM));
}

namespace {

class RefAnimCamClassDesc : public TorvanesClassDesc {
public:
    RefAnimCamClassDesc()
        : TorvanesClassDesc(L"RefAnimCam", IDS_CLASS_REFANIMCAM, REFANIM_SUPERCLASS_ID,
                            RefAnimCam::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCam(); }
};

} // namespace

ClassDesc2* GetRefAnimCamDesc() {
    static RefAnimCamClassDesc theDesc;
    return &theDesc;
}
