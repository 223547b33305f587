#include "types/RefAnimPointMod.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/derivedobject.h"
#include "types/postsave.h"

RefAnimPointMod::~RefAnimPointMod() {
    UnregisterPostSave(&RefAnimPointMod::PostSaveRelease, this);
    DropFromDeferredList(this);
}

RefTargetHandle RefAnimPointMod::GetReference(int i) {
    return i < 1 ? RefAnimPointObj::GetReference(i) : HolderObject;
}

void RefAnimPointMod::SetReference(int i, RefTargetHandle target) {
    if (i < 1)
        RefAnimPointObj::SetReference(i, target);
    else
        HolderObject = target;
}

BOOL RefAnimPointMod::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == Anim)
        return TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_LOCDEP) ? TRUE : FALSE;
    if (target && target == HolderObject)
        return TestOverriddenFlag(REFANIM_MODIFIED) ? TRUE : FALSE;
    return RefAnimPointObj::DependsOnAnim(target);
}

RefTargetHandle RefAnimPointMod::Clone(RemapDir& remap) {
    auto* copy = new RefAnimPointMod();
    BaseClone(this, copy, remap);
    copy->ReplaceReference(1, remap.CloneRef(HolderObject));
    return copy;
}

void RefAnimPointMod::Collect(Animatable* root) {
    RefAnim::Collect(root);
    // A reference kept in the scene file saves its content as it is.
    if (IsOwnerPersistRef() && GetOperationState() == OpPreSaveCollect) return;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) return;
    ReplaceReference(1, CreateDerivedObjectFor(root));
    KeepHolderUntilReleased(&RefAnimPointMod::PostSaveRelease, this);
}

void RefAnimPointMod::ResetStoredData() {
    ReplaceReference(1, nullptr);
}

void RefAnimPointMod::Override(Animatable* root) {
    ReferenceTarget* holder = HolderObject;
    ApplyModContext(root,
                    holder && holder->SuperClassID() == SCLASS_DERIVED_OBJECT
                        ? static_cast<IDerivedObject*>(holder)
                        : nullptr,
                    nullptr);
    ReplaceReference(1, nullptr);
}

void RefAnimPointMod::PostSaveRelease(void* param, NotifyInfo*) {
    ReleaseHolderAfterSave(&RefAnimPointMod::PostSaveRelease, static_cast<RefAnimPointMod*>(param),
                           1);
}

WStr RefAnimPointMod::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPOINTMOD));
}

namespace {

class RefAnimPointModClassDesc : public TorvanesClassDesc {
public:
    RefAnimPointModClassDesc()
        : TorvanesClassDesc(L"RefAnimPointMod", IDS_CLASS_REFANIMPOINTMOD, REFANIM_SUPERCLASS_ID,
                            RefAnimPointMod::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPointMod(); }
};

} // namespace

ClassDesc2* GetRefAnimPointModDesc() {
    static RefAnimPointModClassDesc theDesc;
    return &theDesc;
}
