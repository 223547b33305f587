#include "types/RefAnimStdLight.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimStdLight::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMSTDLIGHT));
}

namespace {

class RefAnimStdLightClassDesc : public TorvanesClassDesc {
public:
    RefAnimStdLightClassDesc()
        : TorvanesClassDesc(L"RefAnimStdLight", IDS_CLASS_REFANIMSTDLIGHT, REFANIM_SUPERCLASS_ID,
                            RefAnimStdLight::kClassID) {}
    void* Create(BOOL) override { return new RefAnimStdLight(); }
};

} // namespace

ClassDesc2* GetRefAnimStdLightDesc() {
    static RefAnimStdLightClassDesc theDesc;
    return &theDesc;
}
