#include "records/RefNode.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefNode::RefNode(BOOL loading) : RefBase(loading) {}

WStr RefNode::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFNODE));
}

namespace {

class RefNodeClassDesc : public TorvanesClassDesc {
public:
    RefNodeClassDesc()
        : TorvanesClassDesc(L"RefNode", IDS_CLASS_REFNODE, REFBASE_SUPERCLASS_ID,
                            REFNODE_CLASS_ID) {}
    void* Create(BOOL loading) override { return new RefNode(loading); }
};

} // namespace

ClassDesc2* GetRefNodeDesc() {
    static RefNodeClassDesc theDesc;
    return &theDesc;
}
