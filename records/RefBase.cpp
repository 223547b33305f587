#include "records/RefBase.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefBase::RefBase(BOOL) {}

RefBase::~RefBase() {
    DeleteAllRefs();
}

WStr RefBase::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFBASE));
}

namespace {

class RefBaseClassDesc : public TorvanesClassDesc {
public:
    RefBaseClassDesc()
        : TorvanesClassDesc(L"RefBase", IDS_CLASS_REFBASE, REFBASE_SUPERCLASS_ID,
                            REFBASE_CLASS_ID) {}
    void* Create(BOOL loading) override { return new RefBase(loading); }
};

} // namespace

ClassDesc2* GetRefBaseDesc() {
    static RefBaseClassDesc theDesc;
    return &theDesc;
}
