#include "types/keptmodcontext.h"

#include "core/modstack.h"
#include "refanim/RefAnim.h"
#include "sdk/derivedobject.h"
#include "sdk/modifier.h"
#include "types/postsave.h"
#include "types/typechunks.h"

KeptModContext::~KeptModContext() {
    delete stored_;
}

IDerivedObject* KeptModContext::HolderDerivedObject() const {
    return holder_ && holder_->SuperClassID() == SCLASS_DERIVED_OBJECT
               ? static_cast<IDerivedObject*>(holder_)
               : nullptr;
}

void KeptModContext::SetStored(ModContext* mc) {
    if (mc == stored_) return;
    delete stored_;
    stored_ = mc;
}

void KeptModContext::Capture(RefAnim& record, int holderIndex, Animatable* root,
                             NOTIFYPROC postSaveRelease) {
    ModContext* context = nullptr;
    IDerivedObject* holder = record.CreateDerivedObjectWithMod(root, &context);
    if (!holder) {
        record.ReplaceReference(holderIndex, nullptr);
        CopyModContext(context, &stored_);
        return;
    }
    SetStored(nullptr);
    record.ReplaceReference(holderIndex, holder);
    KeepHolderUntilReleased(postSaveRelease, &record);
}

void KeptModContext::Apply(RefAnim& record, int holderIndex, Animatable* root) {
    record.ApplyModContext(root, HolderDerivedObject(), stored_);
    record.ReplaceReference(holderIndex, nullptr);
}

void KeptModContext::CopyTo(RefAnim& copy, int holderIndex, KeptModContext& target,
                            RemapDir& remap) const {
    copy.ReplaceReference(holderIndex, remap.CloneRef(holder_));
    CopyModContext(stored_, &target.stored_);
}

IOResult KeptModContext::Save(ISave* isave, USHORT id) const {
    if (!stored_) return IO_OK;
    const Matrix3 tm = stored_->tm ? *stored_->tm : Matrix3();
    const Box3 box = stored_->box ? *stored_->box : Box3();
    ULONG written = 0;
    isave->BeginChunk(id);
    IOResult res = isave->Write(&tm, sizeof(tm), &written);
    if (res == IO_OK) res = isave->Write(&box, sizeof(box), &written);
    isave->EndChunk();
    return res;
}

IOResult KeptModContext::Load(ILoad* iload) {
    Matrix3 tm;
    Box3 box;
    if (IOResult res = typechunks::ReadValue(iload, tm); res != IO_OK) return res;
    if (IOResult res = typechunks::ReadValue(iload, box); res != IO_OK) return res;
    SetStored(new ModContext(new Matrix3(tm), new Box3(box), nullptr));
    return IO_OK;
}
