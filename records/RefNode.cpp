#include "records/RefNode.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/inode.h"
#include "sdk/object.h"

RefNode::RefNode(BOOL loading) : RefBase(loading) {}

RefNode::RefNode(INode* node, TorvanesHelper* helper) : RefBase(FALSE) {
    SetHelper(helper);
    ReplaceReference(0, node);
}

WStr RefNode::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFNODE));
}

INode* RefNode::GetNode() const {
    ReferenceTarget* target = GetTarget();
    return target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target) : nullptr;
}

void RefNode::AddExcludingLight(LightObject* light) {
    if (light) foundExclLights_.Append(1, &light);
}

void RefNode::AddExcludingEffect(ReferenceTarget* effect, int n) {
    if (!effect) return;
    foundExclEffects_.Append(1, &effect);
    foundExclEffectIndices_.Append(1, &n);
}

RefNode* GetRefNodeOf(Animatable* anim) {
    RefBase* record = GetRefBaseOf(anim);
    return record && record->ClassID() == REFNODE_CLASS_ID ? static_cast<RefNode*>(record)
                                                           : nullptr;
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
