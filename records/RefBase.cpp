#include "records/RefBase.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "core/animprops.h"
#include "core/codes.h"
#include "core/errors.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "core/transfer.h"
#include "core/values.h"
#include "helper/TorvanesHelper.h"
#include "records/RefBaseMixin.h"
#include "refanim/RefAnim.h"
#include "refanim/classifier.h"
#include "refanim/factory.h"
#include "sdk/chunkio.h"
#include "sdk/classdesc.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"

namespace {

// Part values of the structure messages from the target that ask for nothing, and for a
// re-match at the next collect.
constexpr PartID kPartNothingChanged = 0x20000000;
constexpr PartID kPartResyncLater = 214;

// The mixin's descriptor, bound to the record class cd.
FPInterfaceDesc* MakeRefBaseInterfaceDesc(ClassDesc* cd) {
    return new FPInterfaceDesc(
        RefBaseInterface::kID, L"RefBase", 0, cd, FP_MIXIN,
        {
            {RefBaseInterface::kNumRefAnims, L"NumRefAnims", TYPE_INT},
            {RefBaseInterface::kGetRefAnim, L"GetRefAnim", TYPE_REFTARG, {{L"index", TYPE_INT}}},
        });
}

// The plain record base's, which every record base's GetDesc answers.
FPInterfaceDesc& RefBaseInterfaceDesc() {
    static const std::unique_ptr<FPInterfaceDesc> desc(MakeRefBaseInterfaceDesc(GetRefBaseDesc()));
    return *desc;
}
// Published with the class, before any script asks for it.
[[maybe_unused]] FPInterfaceDesc& theRefBaseInterfaceDesc = RefBaseInterfaceDesc();

// Resets a flag of the record on every way out of a pass.
class FlagScope {
public:
    explicit FlagScope(int& flag) : flag_(flag) { flag_ = 1; }
    ~FlagScope() { flag_ = 0; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    int& flag_;
};

} // namespace

// ---- Free helpers ------------------------------------------------------------------------------

IOResult ReadRecordCount(ILoad* iload, int limit, int& count) {
    std::int32_t value = 0;
    if (iload->Read(&value, sizeof(value), nullptr) != IO_OK) return IO_ERROR;
    if (value < 0 || value > limit) return IO_ERROR;
    count = value;
    return IO_OK;
}

int AddressNumber(const void* p) {
    return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)));
}

WStr FormatNumber(const wchar_t* fmt, int value) {
    WStr text;
    text.printf(fmt, value);
    return text;
}

RefBase* GetRefBaseOf(Animatable* anim) {
    if (!anim) return nullptr;
    return dynamic_cast<RefBase*>(FindAnimProperty(anim, REFBASE_PROPERTY_ID));
}

// ---- The script mixin --------------------------------------------------------------------------

FPInterfaceDesc* RefBaseInterface::GetDesc() {
    return &RefBaseInterfaceDesc();
}

std::unique_ptr<FPInterfaceDesc> NewRefBaseInterfaceDesc(ClassDesc* cd) {
    return std::unique_ptr<FPInterfaceDesc>(MakeRefBaseInterfaceDesc(cd));
}

FPStatus RefBaseInterface::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    FPParams none;
    FPParams& params = p ? *p : none;
    switch (fid) {
    case kNumRefAnims:
        result = FPValue::Int(NumRefAnims());
        return FPS_OK;
    case kGetRefAnim:
        result = FPValue::RefTarg(GetRefAnim(params[0].i));
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

// ---- Construction and references ---------------------------------------------------------------

RefBase::RefBase(BOOL) {}

RefBase::~RefBase() {
    CancelRebuildRequest();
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
        if (Target) {
            AddAnimProperty(Target, this);
            if (GetOperationState() == OpIdle) RefreshSubAnimTree();
        }
        return;
    }
    if (i < 1 || i > RefAnims.Count()) return;
    if (RefAnims[i - 1]) RefAnims[i - 1]->SetOwner(nullptr);
    RefAnims[i - 1] = dynamic_cast<RefAnim*>(target);
    if (RefAnims[i - 1]) RefAnims[i - 1]->SetOwner(this);
}

ReferenceTarget* RefBase::GetRefAnim(int index) {
    return index >= 0 && index < RefAnims.Count() ? RefAnims[index] : nullptr;
}

void RefBase::AppendRefAnim(RefAnim* r) {
    RefAnim* empty = nullptr;
    // A record's list is filled one entry at a time while its tree is built: the first entry
    // brings room for the next few.
    RefAnims.Append(1, &empty, RefAnims.Count() == 0 ? 7 : 0);
    if (r) ReplaceReferenceQuietly(this, RefAnims.Count(), r);
}

// ---- Messages ----------------------------------------------------------------------------------

void RefBase::AnswerTargetQuery(RefTargetHandle sender, PartID partID) {
    if (!sender || !partID) return;
    bool own = false;
    for (int i = 0; i < NumRefs() && !own; ++i)
        own = GetReference(i) == sender;
    if (own) *reinterpret_cast<ReferenceTarget**>(partID) = Target;
}

void RefBase::OnTargetStructureChanged(PartID partID) {
    if (partID == kPartNothingChanged) return;
    if (partID == kPartResyncLater) {
        ResyncPending = 1;
        return;
    }
    ResyncSubAnims();
}

RefResult RefBase::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                    RefMessage message, BOOL) {
    const bool fromTarget = Target && hTarget == Target;
    const int state = GetOperationState();
    if (state != OpIdle) {
        if (state == OpLoad && fromTarget && message == REFMSG_SUBANIM_STRUCTURE_CHANGED)
            RequestRebuildAtOperationEnd();
        return REF_STOP;
    }
    if (IsUndoingOrRedoing()) {
        if (fromTarget && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
            RefreshSubAnimTree();
            ResyncPending = 1;
        }
        return REF_STOP;
    }
    if (!fromTarget) {
        if (message == RefMsgQueryTarget) AnswerTargetQuery(hTarget, partID);
        return REF_STOP;
    }
    if (message == REFMSG_SUBANIM_NUMBER_CHANGED || message == REFMSG_SUBANIM_STRUCTURE_CHANGED ||
        message == RefMsgForward213)
        OnTargetStructureChanged(partID);
    return REF_STOP;
}

void RefBase::RequestRebuildAtOperationEnd() {
    if (RebuildPending || Busy) return;
    RebuildPending = 1;
    RegisterNotification(&RefBase::OnSubAnimsChanged, static_cast<void*>(this),
                         OperationEndNotification);
}

void RefBase::CancelRebuildRequest() {
    if (!RebuildPending) return;
    UnRegisterNotification(&RefBase::OnSubAnimsChanged, static_cast<void*>(this),
                           OperationEndNotification);
    RebuildPending = 0;
}

void RefBase::OnSubAnimsChanged(void* param, NotifyInfo*) {
    auto* record = static_cast<RefBase*>(param);
    record->CancelRebuildRequest();
    record->RefreshSubAnimTree();
}

// ---- Clone, save and load ----------------------------------------------------------------------

RefTargetHandle RefBase::Clone(RemapDir& remap) {
    auto* copy = new RefBase(FALSE);
    BaseClone(this, copy, remap);
    return copy;
}

void RefBase::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
    auto* source = dynamic_cast<RefBase*>(from);
    auto* copy = dynamic_cast<RefBase*>(to);
    if (!source || !copy || source == copy) return;
    ReferenceTarget::BaseClone(from, to, remap);
    copy->SetRefAnimsCountForLoad(source->RefAnims.Count());
    for (int i = 0; i < source->RefAnims.Count() && i < copy->RefAnims.Count(); ++i) {
        RefAnim* r = source->RefAnims[i];
        if (r && r->GetOverriddenState() != 0) copy->ReplaceReference(i + 1, remap.CloneRef(r));
    }
}

IOResult RefBase::SaveRefAnimsCount(ISave* isave) {
    const std::int32_t count = RefAnims.Count();
    if (count > REFBASE_MAX_LIST_COUNT) return IO_ERROR;
    isave->BeginChunk(REFBASE_REFANIMS_CHUNK);
    const IOResult result = isave->Write(&count, sizeof(count), nullptr);
    isave->EndChunk();
    return result;
}

IOResult RefBase::LoadRefAnimsCount(ILoad* iload) {
    int count = 0;
    const IOResult result = ReadRecordCount(iload, REFBASE_MAX_LIST_COUNT, count);
    if (result == IO_OK) SetRefAnimsCountForLoad(count);
    return result;
}

void RefBase::SetRefAnimsCountForLoad(int count) {
    for (int i = RefAnims.Count(); i >= 1; --i)
        if (RefAnims[i - 1]) DeleteReference(i);
    RefAnims.SetCount(count);
    for (int i = 0; i < count; ++i)
        RefAnims[i] = nullptr;
}

IOResult RefBase::Save(ISave* isave) {
    const float stamp = REFBASE_VERSION_STAMP;
    isave->BeginChunk(REFBASE_STAMP_CHUNK);
    IOResult result = isave->Write(&stamp, sizeof(stamp), nullptr);
    isave->EndChunk();
    if (result != IO_OK) return result;
    return SaveRefAnimsCount(isave);
}

namespace {

class RefreshAfterLoad final : public PostLoadCallback {
public:
    explicit RefreshAfterLoad(RefBase* record) : record_(record), serial_(record->HostSerial()) {}
    void proc(ILoad*) override {
        if (host::IsLive(record_, serial_) && GetOperationState() == OpIdle)
            record_->RefreshSubAnimTree();
        delete this;
    }

private:
    RefBase* record_;
    std::uint64_t serial_;
};

} // namespace

void RefBase::RefreshSubAnimTreeAfterLoad(ILoad* iload) {
    iload->RegisterPostLoadCallback(new RefreshAfterLoad(this));
}

IOResult RefBase::Load(ILoad* iload) {
    for (;;) {
        IOResult result = iload->OpenChunk();
        if (result == IO_END) {
            RefreshSubAnimTreeAfterLoad(iload);
            return IO_OK;
        }
        if (result == IO_OK) {
            if (iload->CurChunkID() == REFBASE_STAMP_CHUNK) {
                float stamp = 0.0f;
                result = iload->Read(&stamp, sizeof(stamp), nullptr);
            } else if (iload->CurChunkID() == REFBASE_REFANIMS_CHUNK) {
                result = LoadRefAnimsCount(iload);
            }
            const IOResult closed = iload->CloseChunk();
            if (result == IO_OK) result = closed;
        }
        if (result != IO_OK) {
            SetRefAnimsCountForLoad(0);
            return result;
        }
    }
}

// ---- Record lists ------------------------------------------------------------------------------

void RefBase::RemoveRefAnimsUnder(const NamePath& names, const Tab<int>& numbers, RefAnim* spare) {
    for (int i = RefAnims.Count() - 1; i >= 0; --i) {
        RefAnim* r = i < RefAnims.Count() ? RefAnims[i] : nullptr;
        if (!r || r == spare) continue;
        const Tab<int> rNumbers = r->GetPathByNumber();
        const NamePath rNames = r->GetPath();
        if (rNumbers.Count() < numbers.Count() || rNames.Count() < names.Count()) continue;
        bool match = true;
        for (int k = 0; k < numbers.Count() && match; ++k)
            match = rNumbers[k] == numbers[k];
        match = match && rNames.StartsWith(names);
        if (match) DeleteReference(i + 1);
    }
}

RefAnim* RefBase::FindRefAnim(Animatable* anim, const Tab<int>& numbers) {
    if (!anim) return nullptr;
    Tab<RefAnim*> found;
    FindRefAnimsOf(anim, found);
    for (int i = 0; i < found.Count(); ++i) {
        RefAnim* r = found[i];
        if (r && r->GetOwner() == this && IntTabsEqual(r->GetPathByNumber(), numbers)) return r;
    }
    return nullptr;
}

RefAnim* RefBase::CreateRefAnim(int code, Animatable* anim, NamePath names, Tab<int> numbers,
                                BYTE state) {
    RefAnim* r = ::CreateRefAnim(code);
    if (!r) return nullptr;
    r->SetOwner(this);
    r->SetOverriddenState(state);
    r->SetPath(std::move(names));
    r->SetPathByNumber(std::move(numbers), FALSE);
    r->SetForceOverride((code & 0x100000) ? 1 : 0);
    try {
        r->SetAnim(anim);
    } catch (const MAXException& e) {
        try {
            ReportRefAnimError(r, L"Error setting anim while creating RefAnim", &e);
        } catch (...) {
            r->SetOwner(nullptr);
            r->MaybeAutoDelete();
            throw;
        }
    } catch (...) {
        try {
            ReportRefAnimError(r, L"Unknown Error setting anim while creating RefAnim", nullptr);
        } catch (...) {
            r->SetOwner(nullptr);
            r->MaybeAutoDelete();
            throw;
        }
    }
    if (r->GetTypeCode() != code) {
        r->SetOwner(nullptr);
        r->MaybeAutoDelete();
        return nullptr;
    }
    return r;
}

RefAnim* RefBase::RecreateRefAnim(RefAnim* r) {
    if (!r) return nullptr;
    return CreateRefAnim(r->GetTypeCode(), r->GetAnim(), r->GetPath(), r->GetPathByNumber(), 0);
}

RefAnim* RefBase::CreateClassifiedRefAnim(Animatable* anim, Animatable* parent, NamePath names,
                                          Tab<int> numbers, BYTE state) {
    return CreateRefAnim(ClassifyAnim(anim, parent), anim, names, numbers, state);
}

void RefBase::AddRefAnim(Animatable* anim, Animatable* parent, NamePath names, Tab<int> numbers,
                         BOOL removeFirst) {
    if (removeFirst) RemoveRefAnimsUnder(names, numbers);
    const int code = ClassifyAnim(anim, parent);
    AppendRefAnim(
        CreateRefAnim((code & 0x80000) ? code : RefAnim::kTypeCode, anim, names, numbers, 1));
}

void RefBase::AddLocalRefAnim(Animatable* anim, NamePath names, Tab<int> numbers) {
    if (!anim || !anim->CanCopyAnim()) return;
    RemoveRefAnimsUnder(names, numbers);
    const SClass_ID s = anim->SuperClassID();
    const int code =
        (s == SCLASS_OSMODIFIER || s == SCLASS_WSMODIFIER) ? 0x30014 : RefAnim::kTypeCode;
    AppendRefAnim(CreateRefAnim(code, anim, names, numbers, REFANIM_MODIFIED));
}

// ---- Passes ------------------------------------------------------------------------------------

void RefBase::ReportRefAnimError(RefAnim* r, const WStr& message, const MAXException* inner) {
    WStr text = message + L"\n";
    if (r) {
        try {
            text += r->GetDataText();
        } catch (...) {
            text += r->GetTypeName();
        }
    }
    ThrowWithCause(text, inner);
}

void RefBase::CollectRefAnims() {
    for (int i = 0; i < RefAnims.Count(); ++i) {
        RefAnim* r = RefAnims[i];
        if (!r) continue;
        try {
            r->Collect(Target);
        } catch (const MAXException& e) {
            ReportRefAnimError(r, L"Error Collecting RefAnim", &e);
        } catch (...) {
            ReportRefAnimError(r, L"Unknown Error Collecting RefAnim", nullptr);
        }
    }
}

void RefBase::OverrideRefAnims() {
    Animatable* root = GetRootAnim();
    if (!root) return;
    for (int i = 0; i < RefAnims.Count(); ++i) {
        RefAnim* r = RefAnims[i];
        if (!r || HoldsBackOverride(r)) continue;
        try {
            r->Override(root);
        } catch (const MAXException& e) {
            ReportRefAnimError(r, L"Error Overriding RefAnim", &e);
        } catch (...) {
            ReportRefAnimError(r, L"Unknown Error Overriding RefAnim", nullptr);
        }
    }
}

void RefBase::Collect() {
    if (ResyncPending) ResyncSubAnims();
    CollectRefAnims();
    if (ResyncPending) ResyncSubAnims();
}

void RefBase::Override() {
    // A failure must not leave the record busy: it would ignore structure changes from then on.
    FlagScope busy(Busy);
    OverrideRefAnims();
}

void RefBase::Update(ReferenceTarget* item) {
    ReplaceReference(0, item);
    if (!Target) return;
    PurgeRefAnims(0);
    Override();
    StoreCurrentValues();
    BuildSubAnimTree();
}

void RefBase::AdoptWrittenState() {
    // A record may add node records or drop its own entries: walk the count of the start.
    const int count = RefAnims.Count();
    for (int i = 0; i < count && i < RefAnims.Count(); ++i)
        if (RefAnim* r = RefAnims[i]) r->AdoptWrittenState();
}

void RefBase::Recollect() {
    if (Target) Collect();
}

void RefBase::PurgeRefAnims(int keep) {
    if (keep != 0) return;
    for (int i = RefAnims.Count() - 1; i >= 0; --i) {
        if (i >= RefAnims.Count()) continue;
        RefAnim* r = RefAnims[i];
        if (r && r->GetOverriddenState() != 0) continue;
        if (r) DeleteReference(i + 1);
        RefAnims.Delete(i, 1);
    }
}

void RefBase::Reset(DWORD mask) {
    const int counter = GetOperationCounter();
    // The nodes that a dropped record put into the scene (actions inserted into a list) go with
    // it, as they go with a dismissed reference.
    Tab<INode*> dropped;
    for (int i = 0; i < RefAnims.Count(); ++i) {
        RefAnim* r = RefAnims[i];
        if (!r || r->GetUnsavedInt() == counter) continue;
        if (!AnimMatchesMask(r, mask)) continue;
        if (Animatable* anim = r->GetAnim()) {
            Tab<RefAnim*> twins;
            FindRefAnimsOf(anim, twins);
            for (int t = 0; t < twins.Count(); ++t) {
                RefAnim* twin = twins[t];
                if (!twin || twin == r) continue;
                const int answer = twin->CheckTarget(mask);
                if (answer != 1 && answer != 2) continue;
                RefBase* owner = twin->GetOwner();
                if (!owner) continue;
                int j = -1;
                for (int k = 0; k < owner->NumRefs() && j < 0; ++k)
                    if (owner->GetReference(k) == twin) j = k;
                if (j < 0) continue;
                twin->OnHelperEvent(dropped);
                if (answer == 1) {
                    owner->DeleteReference(j);
                } else {
                    twin->SetOverriddenFlag(0xff, FALSE, TRUE);
                    RefAnim* fresh = owner->RecreateRefAnim(twin);
                    if (fresh) fresh->SetUnsavedInt(counter);
                    owner->ReplaceReference(j, fresh);
                }
            }
        }
        if (i >= RefAnims.Count() || RefAnims[i] != r) continue;
        switch (r->CheckTarget(mask)) {
        case 1:
            r->OnHelperEvent(dropped);
            DeleteReference(i + 1);
            break;
        case 2: {
            r->OnHelperEvent(dropped);
            r->SetOverriddenFlag(0xff, FALSE, TRUE);
            RefAnim* fresh = RecreateRefAnim(r);
            if (fresh) fresh->SetUnsavedInt(counter);
            ReplaceReference(i + 1, fresh);
            break;
        }
        default:
            break;
        }
    }
    INodeTab nodes;
    nodes.Append(dropped.Count(), dropped.Count() ? dropped.Addr(0) : nullptr);
    PruneNodeTab(&nodes);
    if (nodes.Count() > 0) GetCOREInterface9()->DeleteNodes(nodes, false, false, false);
}

void RefBase::ApplyNodeTable(Tab<INode*>& nodes) {
    for (int i = 0; i < RefAnims.Count(); ++i)
        if (RefAnim* r = RefAnims[i]) r->OnHelperEvent(nodes);
}

// ---- Helper answers ----------------------------------------------------------------------------

WStr RefBase::GetNamePrefix() {
    return Helper ? Helper->GetNamePrefix() : WStr();
}

BOOL RefBase::HasOverrides() {
    for (int i = 0; i < RefAnims.Count(); ++i)
        if (RefAnims[i] && RefAnims[i]->GetOverriddenState() != 0) return TRUE;
    return FALSE;
}

BOOL RefBase::IsOutOfScene() {
    return Helper ? Helper->IsNested() : FALSE;
}

int RefBase::IsPersistRef() {
    IParamBlock2* block = Helper ? Helper->GetParamBlock(0) : nullptr;
    return block ? block->GetInt(kHelperPersistRef, 0) : 0;
}

BOOL RefBase::DependsOnTarget(ReferenceTarget* target) {
    if (IsPersistRef() || !IsOperationBusy()) return TRUE;
    if (target == Target) return FALSE;
    if (!target || target->SuperClassID() != REFANIM_SUPERCLASS_ID) return TRUE;
    return static_cast<RefAnim*>(target)->GetOverriddenState() != 0;
}

// ---- Texts -------------------------------------------------------------------------------------

WStr RefBase::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFBASE));
}

WStr RefBase::GetDataString() {
    return WStr(L"RefAnims: ") + FormatNumber(L"%d", RefAnims.Count());
}

void RefBase::PrintData(int full) {
    maxscript::ListenerStream* out = the_listener->edit_stream;
    out->puts(L"RefAnims: ");
    if (full != 1) {
        out->puts(FormatNumber(L"%d", RefAnims.Count()).data());
    } else {
        for (int i = 0; i < RefAnims.Count(); ++i) {
            out->puts((WStr(L"\n\nRefAnim: ") + FormatNumber(L"%d", i)).data());
            out->flush();
            if (RefAnim* r = RefAnims[i]) {
                r->PrintData();
            } else {
                out->puts(L"\nNULL\n");
                out->flush();
            }
        }
    }
    out->puts(L"\n");
    out->flush();
}

// ---- Class descriptor --------------------------------------------------------------------------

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
