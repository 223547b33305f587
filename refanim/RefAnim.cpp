#include "refanim/RefAnim.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

// Placeholder bodies: the record framework fills these in.

RefAnim::RefAnim() = default;

RefAnim::~RefAnim() {
    DeleteAllRefs();
    ClearPaths();
}

void RefAnim::ClearPaths() {
    for (int i = 0; i < Path.Count(); ++i)
        delete Path[i];
    Path.ZeroCount();
    PathByNumber.ZeroCount();
}

BaseInterface* RefAnim::GetInterface(Interface_ID id) {
    if (id == RefAnimInterface::kID) return static_cast<RefAnimInterface*>(this);
    return ReferenceTarget::GetInterface(id);
}

BOOL RefAnim::MayTransferReference(int i) {
    return i != 0;
}
IOResult RefAnim::Save(ISave*) {
    return IO_OK;
}
IOResult RefAnim::Load(ILoad*) {
    return IO_OK;
}
RefResult RefAnim::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
    return REF_STOP;
}
RefTargetHandle RefAnim::Clone(RemapDir& remap) {
    auto* copy = new RefAnim();
    BaseClone(this, copy, remap);
    return copy;
}
void RefAnim::BaseClone(ReferenceTarget*, ReferenceTarget*, RemapDir&) {}
BOOL RefAnim::DependsOnAnim(ReferenceTarget*) {
    return FALSE;
}
RefResult RefAnim::SetAnim(Animatable* a) {
    return ReplaceReference(0, static_cast<ReferenceTarget*>(a));
}
void RefAnim::SetPath(Tab<WStr*> path) {
    Path = path;
}
void RefAnim::SetPathByNumber(Tab<int> numbers, BOOL) {
    PathByNumber = numbers;
}
void RefAnim::SetOverriddenFlag(BYTE mask, BOOL on, BOOL) {
    OverriddenState = on ? (OverriddenState | mask) : (OverriddenState & ~mask);
}
void RefAnim::Collect(Animatable*) {}
BOOL RefAnim::GetAnimByPath(Animatable*, Animatable**, Animatable**, int*, int*, Tab<int>*) {
    return FALSE;
}
BOOL RefAnim::ResolvePath(Animatable*, const Tab<WStr*>&, const Tab<int>&, Animatable**,
                          Animatable**, int*, int*, Tab<int>*) {
    return FALSE;
}
void RefAnim::Override(Animatable*) {}
void RefAnim::OverrideLocDep(Animatable*) {}
int RefAnim::CheckTarget(DWORD) {
    return 1;
}
BOOL RefAnim::IsBaseKind(DWORD) {
    return GetTypeCode() == kTypeCode;
}
ReferenceTarget* RefAnim::GetOwnerTarget() {
    return nullptr;
}
RefNode* RefAnim::GetOwnerNode() {
    return nullptr;
}
INode* RefAnim::GetOwnerNodeData() {
    return nullptr;
}
BOOL RefAnim::IsPathDuplicate(Animatable*, Tab<int>) {
    return FALSE;
}
void RefAnim::ApplyModContext(Animatable*, IDerivedObject*, ModContext*) {}
ModContext* RefAnim::GetModContext(Animatable*) {
    return nullptr;
}
IDerivedObject* RefAnim::CreateDerivedObjectWithMod(Animatable*, ModContext** mc) {
    if (mc) *mc = nullptr;
    return nullptr;
}
IDerivedObject* RefAnim::CreateDerivedObjectFor(Animatable*) {
    return nullptr;
}
void RefAnim::PromoteToParent() {}
void RefAnim::MarkTwinsModified() {}
void RefAnim::MarkModified() {}
void RefAnim::AttachLocDepFlag(Animatable*, LocDepFlag* flag) {
    delete flag;
}
LocDepFlag* RefAnim::FindLocDepFlag(Animatable*) {
    return nullptr;
}
BOOL RefAnim::ComputeLocDep(Animatable*) {
    return FALSE;
}
void RefAnim::TransferRefsSimple(Animatable* oldAnim, Animatable* newAnim) {
    TransferRefs(oldAnim, newAnim, nullptr);
}
void RefAnim::TransferRefs(Animatable*, Animatable*, ReferenceMaker*) {}
void RefAnim::TransferAndDelete(Animatable*, Animatable*) {}
void RefAnim::TransferSubAnimRefs(Animatable*, Animatable*) {}
void RefAnim::ReplaceRefAndNotify(ReferenceMaker*, ReferenceTarget*, int) {}
void RefAnim::TransferWithCustAttribs(Animatable*, Animatable*) {}
void RefAnim::PutPathByNumberRestore() {}
BOOL RefAnim::IsSameKindAs(Animatable*, Animatable*) {
    return FALSE;
}
BOOL RefAnim::IgnoresChangeParts(PartID) {
    return FALSE;
}
BOOL RefAnim::HoldsModifiedAnim() {
    return TestOverriddenFlag(REFANIM_MODIFIED) != 0;
}
BOOL RefAnim::CanOverride(int) {
    return !HoldsModifiedAnim() && !TestOverriddenFlag(REFANIM_REPLACED);
}
void RefAnim::PrintData() {}
WStr RefAnim::GetDataText() {
    return WStr();
}
WStr RefAnim::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIM));
}
void RefAnim::SetPathSize(int) {}
WStr RefAnim::GetPathItem(int) {
    return WStr();
}
void RefAnim::SetPathItem(int, const WStr&) {}
int RefAnim::GetPathByNumberItem(int) {
    return -1;
}
void RefAnim::SetPathByNumberItem(int, int) {}
IOResult RefAnim::SaveBase(ISave*) {
    return IO_OK;
}

PathByNumberRestore::PathByNumberRestore(RefAnim* record)
    : undoNumbers_(record->GetPathByNumber()), record_(record) {}
void PathByNumberRestore::Restore(int isUndo) {
    if (isUndo) redoNumbers_ = record_->GetPathByNumber();
    record_->SetPathByNumber(undoNumbers_, FALSE);
}
void PathByNumberRestore::Redo() {
    record_->SetPathByNumber(redoNumbers_, FALSE);
}

FPInterfaceDesc* RefAnimInterface::GetDesc() {
    return nullptr;
}
FPStatus RefAnimInterface::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) {
    return FPS_NO_SUCH_FUNCTION;
}

void FindRefAnimsOf(Animatable*, Tab<RefAnim*>&) {}
bool HasRefAnims(Animatable*) {
    return false;
}
namespace {
int locDepTransferFlag = 0;
}
void SetLocDepTransferFlag(int on) {
    locDepTransferFlag = on;
}
int GetLocDepTransferFlag() {
    return locDepTransferFlag;
}

namespace {

class RefAnimClassDesc : public TorvanesClassDesc {
public:
    RefAnimClassDesc()
        : TorvanesClassDesc(L"RefAnim", IDS_CLASS_REFANIM, REFANIM_SUPERCLASS_ID,
                            RefAnim::kClassID) {}
    void* Create(BOOL) override { return new RefAnim(); }
};

} // namespace

ClassDesc2* GetRefAnimDesc() {
    static RefAnimClassDesc theDesc;
    return &theDesc;
}
