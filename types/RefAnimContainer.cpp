#include "types/RefAnimContainer.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/containerhelper.h"
#include "sdk/refmessages.h"

namespace {

FPInterface* ContainerInterfaceOf(Animatable* a) {
    return a ? dynamic_cast<FPInterface*>(a->GetInterface(CONTAINER_HELPER_INTERFACE)) : nullptr;
}

void Call(Animatable* a, FunctionID fid) {
    if (FPInterface* fpi = ContainerInterfaceOf(a)) fpi->Invoke(fid);
}

} // namespace

WStr RefAnimContainer::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCONTAINER));
}

RefResult RefAnimContainer::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                             RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() ||
        TestOverriddenFlag(REFANIM_REPLACED | REFANIM_MODIFIED) || !Anim || hTarget != Anim ||
        message != REFMSG_CHANGE)
        return REF_STOP;
    SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnimContainer::Clone(RemapDir& remap) {
    auto* copy = new RefAnimContainer();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimContainer::Collect(Animatable* root) {
    RefAnim::Collect(root);
    if (GetOperationState() == OpUnload && Anim) Call(Anim, CONTAINER_FN_OP_A);
}

void RefAnimContainer::Override(Animatable* root) {
    if (!Anim) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != CONTAINER_HELPER_CLASS_ID)
        return;
    Call(found, CONTAINER_FN_OP_A);
    RefAnim::Override(root);
    FPInterface* fpi = ContainerInterfaceOf(Anim);
    if (!fpi) return;
    FPValue answer;
    fpi->Invoke(CONTAINER_FN_QUERY_C, answer);
    if (answer.type == TYPE_BOOL && answer.b) fpi->Invoke(CONTAINER_FN_OP_B);
}

namespace {

class RefAnimContainerClassDesc : public TorvanesClassDesc {
public:
    RefAnimContainerClassDesc()
        : TorvanesClassDesc(L"RefAnimContainer", IDS_CLASS_REFANIMCONTAINER, REFANIM_SUPERCLASS_ID,
                            RefAnimContainer::kClassID) {}
    void* Create(BOOL) override { return new RefAnimContainer(); }
};

} // namespace

ClassDesc2* GetRefAnimContainerDesc() {
    static RefAnimContainerClassDesc theDesc;
    return &theDesc;
}
