#include "records/RefBase.h"

#include "core/animprops.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "refanim/RefAnim.h"

// Placeholder bodies: the record classes fill these in.

RefSubAnim::~RefSubAnim() {
    for (int i = 0; i < Children.Count(); ++i)
        delete Children[i];
    for (int i = 0; i < Names.Count(); ++i)
        delete Names[i];
}

RefBase::RefBase(BOOL) {}

RefBase::~RefBase() {
    DeleteAllRefs();
    FreeSubAnimTree();
}

BaseInterface* RefBase::GetInterface(Interface_ID id) {
    if (id == RefBaseInterface::kID) return static_cast<RefBaseInterface*>(this);
    return ReferenceTarget::GetInterface(id);
}

RefTargetHandle RefBase::GetReference(int i) {
    if (i == 0) return Target;
    if (i >= 1 && i <= RefAnims.Count()) return RefAnims[i - 1];
    return nullptr;
}

void RefBase::SetReference(int i, RefTargetHandle target) {
    if (i == 0) {
        if (Target) RemoveAnimProperty(Target, this);
        Target = target;
        if (Target) AddAnimProperty(Target, this);
        return;
    }
    if (i < 1 || i > RefAnims.Count()) return;
    if (RefAnims[i - 1]) RefAnims[i - 1]->SetOwner(nullptr);
    RefAnims[i - 1] = static_cast<RefAnim*>(target);
    if (RefAnims[i - 1]) RefAnims[i - 1]->SetOwner(this);
}

RefResult RefBase::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
    return REF_STOP;
}
RefTargetHandle RefBase::Clone(RemapDir& remap) {
    auto* copy = new RefBase(FALSE);
    BaseClone(this, copy, remap);
    return copy;
}
void RefBase::BaseClone(ReferenceTarget*, ReferenceTarget*, RemapDir&) {}
IOResult RefBase::Save(ISave*) {
    return IO_OK;
}
IOResult RefBase::Load(ILoad*) {
    return IO_OK;
}
void RefBase::Collect() {}
void RefBase::Override() {}
void RefBase::Update(ReferenceTarget*) {}
void RefBase::Recollect() {}
void RefBase::Reset(DWORD) {}
WStr RefBase::GetNamePrefix() {
    return WStr();
}
BOOL RefBase::HasOverrides() {
    return FALSE;
}
BOOL RefBase::IsOutOfScene() {
    return FALSE;
}
void RefBase::PrintData(int) {}
WStr RefBase::GetDataString() {
    return WStr();
}
void RefBase::PurgeRefAnims(int) {}
WStr RefBase::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFBASE));
}
BOOL RefBase::DependsOnTarget(ReferenceTarget*) {
    return TRUE;
}
ReferenceTarget* RefBase::GetRefAnim(int index) {
    return index >= 0 && index < RefAnims.Count() ? RefAnims[index] : nullptr;
}
void RefBase::AppendRefAnim(RefAnim*) {}
void RefBase::RemoveRefAnimsUnder(const Tab<WStr*>&, const Tab<int>&, RefAnim*) {}
RefAnim* RefBase::FindRefAnim(Animatable*, const Tab<int>&) {
    return nullptr;
}
RefAnim* RefBase::CreateRefAnim(int, Animatable*, Tab<WStr*>, Tab<int>, BYTE) {
    return nullptr;
}
RefAnim* RefBase::RecreateRefAnim(RefAnim*) {
    return nullptr;
}
RefAnim* RefBase::CreateClassifiedRefAnim(Animatable*, Animatable*, Tab<WStr*>, Tab<int>, BYTE) {
    return nullptr;
}
void RefBase::AddRefAnim(Animatable*, Animatable*, Tab<WStr*>, Tab<int>, BOOL) {}
void RefBase::AddLocalRefAnim(Animatable*, Tab<WStr*>, Tab<int>) {}
void RefBase::AddRefAnimsForSubTree(Animatable*, Animatable*, Tab<WStr*>, Tab<int>, BOOL, BOOL) {}
void RefBase::BuildSubAnimTree() {}
void RefBase::RefreshSubAnimTree() {}
void RefBase::ResyncSubAnims() {}
void RefBase::OnSubAnimsChanged(void*, NotifyInfo*) {}
void RefBase::CollectRefAnims() {}
void RefBase::OverrideRefAnims() {}
void RefBase::ReportRefAnimError(RefAnim*, const WStr& message, const MAXException*) {
    throw MAXException(message.data(), 0);
}
int RefBase::IsPersistRef() {
    return 0;
}
void RefBase::ApplyNodeTable(Tab<INode*>&) {}
void RefBase::BuildSubAnimNode(RefSubAnim*, Animatable*, Animatable*, Tab<WStr*>, Tab<int>, int) {}
void RefBase::RefreshSubAnimNode(RefSubAnim*, Animatable*, Animatable*, int) {}
void RefBase::MatchSubAnimTree(RefSubAnim*, Animatable*, Tab<WStr*>, Tab<int>, int) {}
void RefBase::FreeSubAnimTree() {
    delete SubAnimTree;
    SubAnimTree = nullptr;
}
IOResult RefBase::SaveRefAnimsCount(ISave*) {
    return IO_OK;
}
void RefBase::SetRefAnimsCountForLoad(int) {}
void RefBase::RequestRebuildAtOperationEnd() {}
void RefBase::CancelRebuildRequest() {}

FPInterfaceDesc* RefBaseInterface::GetDesc() {
    return nullptr;
}
FPStatus RefBaseInterface::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) {
    return FPS_NO_SUCH_FUNCTION;
}

RefBase* GetRefBaseOf(Animatable* anim) {
    if (!anim) return nullptr;
    return dynamic_cast<RefBase*>(FindAnimProperty(anim, REFBASE_PROPERTY_ID));
}

namespace {

class RefBaseClassDesc : public TorvanesClassDesc {
public:
    RefBaseClassDesc()
        : TorvanesClassDesc(L"RefBase", IDS_CLASS_REFBASE, REFBASE_SUPERCLASS_ID,
                            REFBASE_CLASS_ID) {}
    void* Create(BOOL loading) override { return new RefBase(loading); }
};

} // namespace

ClassDesc2* GetRefBaseDesc() {
    static RefBaseClassDesc theDesc;
    return &theDesc;
}
