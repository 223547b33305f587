#include "types/RefAnimDataChannel.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimDataChannel::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMDATACHANNEL));
}

namespace {

class RefAnimDataChannelClassDesc : public TorvanesClassDesc {
public:
    RefAnimDataChannelClassDesc()
        : TorvanesClassDesc(L"RefAnimDataChannel", IDS_CLASS_REFANIMDATACHANNEL,
                            REFANIM_SUPERCLASS_ID, RefAnimDataChannel::kClassID) {}
    void* Create(BOOL) override { return new RefAnimDataChannel(); }
};

} // namespace

ClassDesc2* GetRefAnimDataChannelDesc() {
    static RefAnimDataChannelClassDesc theDesc;
    return &theDesc;
}
