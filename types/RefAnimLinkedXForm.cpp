#include "types/RefAnimLinkedXForm.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/iparamb2.h"

RefResult RefAnimLinkedXForm::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                               RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || TestOverriddenFlag(REFANIM_MODIFIED) || !Anim ||
        hTarget != Anim || message != REFMSG_CHANGE)
        return REF_STOP;
    if (IsUndoingOrRedoing()) {
        ReadControlNode();
        return REF_STOP;
    }
    INode* before = ControlNode;
    ReadControlNode();
    if (ControlNode != before) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

void RefAnimLinkedXForm::SetReference(int i, RefTargetHandle target) {
    RefAnimMod::SetReference(i, target);
    if (i == 0) ReadControlNode();
}

void RefAnimLinkedXForm::ReadControlNode() {
    if (!Anim) return;
    IParamBlock2* block = Anim->GetParamBlock(0);
    ControlNode = block ? block->GetINode(0, 0, 0) : nullptr;
}

RefTargetHandle RefAnimLinkedXForm::Clone(RemapDir& remap) {
    auto* copy = new RefAnimLinkedXForm();
    BaseClone(this, copy, remap);
    copy->ReadControlNode();
    return copy;
}

WStr RefAnimLinkedXForm::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLINKEDXFORM));
}

namespace {

class RefAnimLinkedXFormClassDesc : public TorvanesClassDesc {
public:
    RefAnimLinkedXFormClassDesc()
        : TorvanesClassDesc(L"RefAnimLinkedXForm", IDS_CLASS_REFANIMLINKEDXFORM,
                            REFANIM_SUPERCLASS_ID, RefAnimLinkedXForm::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLinkedXForm(); }
};

} // namespace

ClassDesc2* GetRefAnimLinkedXFormDesc() {
    static RefAnimLinkedXFormClassDesc theDesc;
    return &theDesc;
}
