#include "types/RefAnimText.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimText::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMTEXT));
}

namespace {

class RefAnimTextClassDesc : public TorvanesClassDesc {
public:
    RefAnimTextClassDesc()
        : TorvanesClassDesc(L"RefAnimText", IDS_CLASS_REFANIMTEXT, REFANIM_SUPERCLASS_ID,
                            RefAnimText::kClassID) {}
    void* Create(BOOL) override { return new RefAnimText(); }
};

} // namespace

ClassDesc2* GetRefAnimTextDesc() {
    static RefAnimTextClassDesc theDesc;
    return &theDesc;
}
