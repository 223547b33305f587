#include "helper/TorvanesHelper.h"

#include "core/torvanesclassdesc.h"
#include "resources/resource.h"

TorvanesHelper::TorvanesHelper(BOOL) {}

TorvanesHelper::~TorvanesHelper() {
    DeleteAllRefs();
}

namespace {

class TorvanesHelperClassDesc : public TorvanesClassDesc {
public:
    TorvanesHelperClassDesc()
        : TorvanesClassDesc(L"TorvanesHelper", IDS_CLASS_TORVANESHELPER, SCLASS_HELPER,
                            TORVANESHELPER_CLASS_ID) {}
    void* Create(BOOL loading) override { return new TorvanesHelper(loading); }
};

} // namespace

ClassDesc2* GetTorvanesHelperDesc() {
    static TorvanesHelperClassDesc theDesc;
    return &theDesc;
}
