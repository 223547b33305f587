#include "types/RefAnimLinkTM.h"

#include "core/EmptyController.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/inode.h"

RefTargetHandle RefAnimLinkTM::Clone(RemapDir& remap) {
    auto* copy = new RefAnimLinkTM();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimLinkTM::Collect(Animatable* root) {
    RefAnim::Collect(root);
    if (GetOperationState() != OpUnload || !root || root->SuperClassID() != SCLASS_NODE) return;
    auto* node = static_cast<INode*>(root);
    if (!Anim || node->GetTMController() != Anim) return;
    node->SetTMController(new EmptyController(Matrix3()));
}

WStr RefAnimLinkTM::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLINKTM));
}

namespace {

class RefAnimLinkTMClassDesc : public TorvanesClassDesc {
public:
    RefAnimLinkTMClassDesc()
        : TorvanesClassDesc(L"RefAnimLinkTM", IDS_CLASS_REFANIMLINKTM, REFANIM_SUPERCLASS_ID,
                            RefAnimLinkTM::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLinkTM(); }
};

} // namespace

ClassDesc2* GetRefAnimLinkTMDesc() {
    static RefAnimLinkTMClassDesc theDesc;
    return &theDesc;
}
