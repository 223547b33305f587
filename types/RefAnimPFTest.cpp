#include "types/RefAnimPFTest.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimPFTest::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPFTEST));
}

namespace {

class RefAnimPFTestClassDesc : public TorvanesClassDesc {
public:
    RefAnimPFTestClassDesc()
        : TorvanesClassDesc(L"RefAnimPFTest", IDS_CLASS_REFANIMPFTEST, REFANIM_SUPERCLASS_ID,
                            RefAnimPFTest::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPFTest(); }
};

} // namespace

ClassDesc2* GetRefAnimPFTestDesc() {
    static RefAnimPFTestClassDesc theDesc;
    return &theDesc;
}
