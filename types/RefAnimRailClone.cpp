#include "types/RefAnimRailClone.h"

#include "core/names.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "types/postsave.h"

namespace {

constexpr int kStyleBlock = 3;
constexpr ParamID kStyleParam = 0;

} // namespace

void RefAnimRailClone::PostSaveReset(void* param, NotifyInfo*) {
    UnRegisterNotification(PostSaveReset, param, NOTIFY_FILE_POST_SAVE);
    PostSaveWriteScope scope;
    static_cast<RefAnim*>(param)->ResetStoredData();
}

void RefAnimRailClone::ResetAfterSave(RefAnim* record) {
    UnRegisterNotification(PostSaveReset, record, NOTIFY_FILE_POST_SAVE);
    RegisterNotification(PostSaveReset, record, NOTIFY_FILE_POST_SAVE);
}

void RefAnimRailClone::ForgetAfterSave(RefAnim* record) {
    UnRegisterNotification(PostSaveReset, record, NOTIFY_FILE_POST_SAVE);
}

RefAnimRailClone::~RefAnimRailClone() {
    ForgetAfterSave(this);
}

RefTargetHandle RefAnimRailClone::Clone(RemapDir& remap) {
    auto* copy = new RefAnimRailClone();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimRailClone::Collect(Animatable*) {
    if (GetOperationState() == OpPreSaveCollect) ResetAfterSave(this);
}

void RefAnimRailClone::ResetStoredData() {
    if (!Anim || Anim->NumParamBlocks() <= kStyleBlock) return;
    IParamBlock2* block = Anim->GetParamBlock(kStyleBlock);
    if (!block || block->IDtoIndex(kStyleParam) < 0) return;
    if (block->GetInt(kStyleParam, 0, 0) != 0) block->SetValue(kStyleParam, 0, 1, 0);
}

void RefAnimRailClone::MarkModified() {
    if (GetActiveWindowTitle() == WStr(L"Style Editor")) RefAnim::MarkModified();
}

WStr RefAnimRailClone::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMRAILCLONE));
}

namespace {

class RefAnimRailCloneClassDesc : public TorvanesClassDesc {
public:
    RefAnimRailCloneClassDesc()
        : TorvanesClassDesc(L"RefAnimRailClone", IDS_CLASS_REFANIMRAILCLONE, REFANIM_SUPERCLASS_ID,
                            RefAnimRailClone::kClassID) {}
    void* Create(BOOL) override { return new RefAnimRailClone(); }
};

} // namespace

ClassDesc2* GetRefAnimRailCloneDesc() {
    static RefAnimRailCloneClassDesc theDesc;
    return &theDesc;
}
