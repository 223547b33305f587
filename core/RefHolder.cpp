#include "core/RefHolder.h"

#include "core/placeholderdescs.h"
#include "sdk/chunkio.h"
#include "sdk/classdesc.h"

namespace {

FPInterfaceDesc refHolderInterfaceDesc(
    RefHolderInterface::kID, L"RefHolder", 0, GetRefHolderDesc(), FP_MIXIN,
    {{RefHolderInterface::kSetNumRefs, L"SetNumRefs", TYPE_VOID, {{L"NumRefs", TYPE_INT}}}});

} // namespace

FPInterfaceDesc* RefHolderInterface::GetDesc() {
    return &refHolderInterfaceDesc;
}

FPStatus RefHolderInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams* p) {
    if (fid != kSetNumRefs) return FPS_NO_SUCH_FUNCTION;
    if (!p || p->Count() < 1) return FPS_FAIL;
    SetNumRefs((*p)[0].i);
    return FPS_OK;
}

RefHolder::RefHolder(int count) {
    SetNumRefs(count);
}

BaseInterface* RefHolder::GetInterface(Interface_ID id) {
    if (id == RefHolderInterface::kID) return static_cast<RefHolderInterface*>(this);
    return GeomObject::GetInterface(id);
}

RefTargetHandle RefHolder::GetReference(int i) {
    return i >= 0 && i < refs_.Count() ? refs_[i] : nullptr;
}

void RefHolder::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < refs_.Count()) refs_[i] = target;
}

void RefHolder::SetNumRefs(int count) {
    if (count > kMaxRefs) {
        WStr text;
        text.printf(L"SetNumRefs: %d references are more than a holder takes (%d)", count,
                    kMaxRefs);
        throw MAXException(text.data());
    }
    if (count < 0) count = 0;
    // Dropped entries let go of their targets first, so the host's dependents lists stay true.
    for (int i = refs_.Count() - 1; i >= count; --i)
        if (refs_[i]) DeleteReference(i);
    const int old = refs_.Count();
    refs_.SetCount(count);
    for (int i = old; i < count; ++i)
        refs_[i] = nullptr;
}

IOResult RefHolder::Save(ISave* isave) {
    const int count = refs_.Count();
    if (count > kMaxRefs) return IO_ERROR; // SetNumRefs never lets it get here
    isave->BeginChunk(kCountChunk);
    const IOResult result = isave->Write(&count, sizeof(count), nullptr);
    isave->EndChunk();
    return result;
}

IOResult RefHolder::Load(ILoad* iload) {
    for (;;) {
        IOResult result = iload->OpenChunk();
        if (result == IO_END) return IO_OK;
        if (result != IO_OK) return result;
        if (iload->CurChunkID() == kCountChunk) {
            int count = 0;
            result = iload->Read(&count, sizeof(count), nullptr);
            if (result == IO_OK && (count < 0 || count > kMaxRefs)) result = IO_ERROR;
            if (result != IO_OK) {
                iload->CloseChunk();
                return result;
            }
            SetNumRefs(count);
        }
        result = iload->CloseChunk();
        if (result != IO_OK) return result;
    }
}

RefTargetHandle RefHolder::Clone(RemapDir& remap) {
    auto* copy = new RefHolder(refs_.Count());
    for (int i = 0; i < refs_.Count(); ++i)
        copy->ReplaceReference(i, remap.CloneRef(refs_[i]), TRUE);
    return copy;
}
