#include "types/RefAnimMultiSubMtl.h"

#include <algorithm>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "types/typechunks.h"

namespace {

constexpr Class_ID kMultiMaterialClassID{0x200, 0};

// A count in a file only reserves room; the entries that follow fill the list.
constexpr int kMaxReservedEntries = 1024;

template <class List> typename List::value_type* FindSlot(List& list, int slot) {
    for (auto& entry : list)
        if (entry.slot == slot) return &entry;
    return nullptr;
}

IOResult ReadSlotCount(ILoad* iload, int& reserve) {
    int count = 0;
    if (typechunks::ReadValue(iload, count) != IO_OK || count < 0) return IO_ERROR;
    reserve = std::min(count, kMaxReservedEntries);
    return IO_OK;
}

IOResult ReadPair(ILoad* iload, int& first, int& second) {
    if (typechunks::ReadValue(iload, first) != IO_OK) return IO_ERROR;
    return typechunks::ReadValue(iload, second);
}

IOResult WritePair(ISave* isave, USHORT id, int first, int second) {
    const int pair[2] = {first, second};
    return typechunks::WriteValueChunk(isave, id, pair);
}

} // namespace

RefAnimMultiSubMtl::~RefAnimMultiSubMtl() {
    DeleteAllRefs();
}

// ---- References ---------------------------------------------------------------------------------

RefTargetHandle RefAnimMultiSubMtl::GetReference(int i) {
    if (i == 0) return RefAnim::GetReference(0);
    if (i == 1) return Block;
    const std::size_t k = static_cast<std::size_t>(i - 2);
    return i >= 2 && k < ChangedMtls.size() ? ChangedMtls[k].mtl : nullptr;
}

void RefAnimMultiSubMtl::SetReference(int i, RefTargetHandle target) {
    if (i == 0) {
        RefAnim::SetReference(0, target);
    } else if (i == 1) {
        Block = dynamic_cast<IParamBlock2*>(target);
        if (Block) {
            SlotMtls.assign(static_cast<std::size_t>(std::max(0, Block->Count(kMaterials))),
                            nullptr);
            for (std::size_t s = 0; s < SlotMtls.size(); ++s)
                SlotMtls[s] = Block->GetMtl(kMaterials, 0, static_cast<int>(s));
        }
    } else if (const std::size_t k = static_cast<std::size_t>(i - 2);
               i >= 2 && k < ChangedMtls.size()) {
        ChangedMtls[k].mtl = target && target->SuperClassID() == SCLASS_MATERIAL
                                 ? dynamic_cast<Mtl*>(target)
                                 : nullptr;
    }
}

BOOL RefAnimMultiSubMtl::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == Anim) return TestOverriddenFlag(REFANIM_REPLACED | REFANIM_LOCDEP) != 0;
    if (target && target == Block) return FALSE;
    return TRUE;
}

RefTargetHandle RefAnimMultiSubMtl::Clone(RemapDir& remap) {
    auto* copy = new RefAnimMultiSubMtl();
    BaseClone(this, copy, remap);
    copy->NumMtls = NumMtls;
    copy->ChangedIDs = ChangedIDs;
    copy->ChangedStates = ChangedStates;
    for (const auto& name : ChangedNames)
        copy->ChangedNames.push_back(std::make_unique<ChangedName>(*name));
    for (const ChangedMtl& entry : ChangedMtls) {
        copy->ChangedMtls.push_back({nullptr, entry.slot});
        copy->ReplaceReference(copy->NumRefs() - 1, entry.mtl);
    }
    return copy;
}

RefResult RefAnimMultiSubMtl::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    if (Anim) ReplaceReference(1, Anim->GetParamBlock(0));
    return result;
}

// ---- Change marks
// --------------------------------------------------------------------------------

void RefAnimMultiSubMtl::MarkModifiedFlag() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimMultiSubMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                               RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || message != REFMSG_CHANGE || !Block || hTarget != Block)
        return REF_STOP;
    int slot = -1;
    const ParamID id = Block->LastNotifyParamID(slot);
    if (id < 0 || slot < 0) return REF_STOP;
    switch (id) {
    case kMaterials:
        RecordMaterial(slot);
        break;
    case kStates:
        RecordState(slot);
        break;
    case kNames:
        RecordName(slot);
        break;
    case kIds:
        RecordId(slot);
        break;
    default:
        break;
    }
    return REF_STOP;
}

void RefAnimMultiSubMtl::RecordMaterial(int slot) {
    const int n = Block->Count(kMaterials);
    if (n != static_cast<int>(SlotMtls.size())) {
        NumMtls = n;
        SlotMtls.resize(static_cast<std::size_t>(std::max(0, n)), nullptr);
        MarkModifiedFlag();
    }
    if (slot >= n) return;
    Mtl* m = Block->GetMtl(kMaterials, 0, slot);
    if (m == SlotMtls[static_cast<std::size_t>(slot)]) return;
    SlotMtls[static_cast<std::size_t>(slot)] = m;
    for (std::size_t k = 0; k < ChangedMtls.size(); ++k)
        if (ChangedMtls[k].slot == slot) {
            ReplaceReference(static_cast<int>(k) + 2, m);
            return;
        }
    ChangedMtls.push_back({nullptr, slot});
    ReplaceReference(NumRefs() - 1, m);
    MarkModifiedFlag();
}

void RefAnimMultiSubMtl::RecordState(int slot) {
    if (slot >= Block->Count(kStates)) return;
    const int state = Block->GetInt(kStates, 0, slot);
    if (ChangedState* entry = FindSlot(ChangedStates, slot)) {
        entry->state = state;
        return;
    }
    ChangedStates.push_back({state, slot});
    MarkModifiedFlag();
}

void RefAnimMultiSubMtl::RecordName(int slot) {
    if (slot >= Block->Count(kNames)) return;
    const WStr name(Block->GetStr(kNames, 0, slot));
    for (auto& entry : ChangedNames)
        if (entry->slot == slot) {
            entry->name = name;
            return;
        }
    ChangedNames.push_back(std::make_unique<ChangedName>(ChangedName{name, slot}));
    MarkModifiedFlag();
}

void RefAnimMultiSubMtl::RecordId(int slot) {
    if (slot >= Block->Count(kIds)) return;
    const int id = Block->GetInt(kIds, 0, slot);
    if (ChangedID* entry = FindSlot(ChangedIDs, slot)) {
        entry->id = id;
        return;
    }
    ChangedIDs.push_back({id, slot});
    MarkModifiedFlag();
}

// ---- Override
// -------------------------------------------------------------------------------------

void RefAnimMultiSubMtl::Override(Animatable* root) {
    if (TestOverriddenFlag(REFANIM_REPLACED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    if (!found || found->ClassID() != kMultiMaterialClassID) return;

    IParamBlock2* pb = found->GetParamBlock(0);
    if (TestOverriddenFlag(REFANIM_MODIFIED) && pb) {
        if (NumMtls >= 0) pb->SetCount(kMaterials, NumMtls);
        const int count = NumMtls >= 0 ? NumMtls : pb->Count(kMaterials);
        auto inRange = [count](int slot) { return slot >= 0 && slot < count; };
        for (const ChangedMtl& e : ChangedMtls)
            if (inRange(e.slot)) pb->SetValue(kMaterials, 0, e.mtl, e.slot);
        for (const ChangedID& e : ChangedIDs)
            if (inRange(e.slot) && e.slot < pb->Count(kIds)) pb->SetValue(kIds, 0, e.id, e.slot);
        for (const auto& e : ChangedNames)
            if (inRange(e->slot) && e->slot < pb->Count(kNames))
                pb->SetValue(kNames, 0, e->name.data(), e->slot);
        for (const ChangedState& e : ChangedStates)
            if (inRange(e.slot) && e.slot < pb->Count(kStates))
                pb->SetValue(kStates, 0, e.state, e.slot);
    }
    SetAnim(found);
    PathByNumber = numbers;
}

// ---- Scene file ---------------------------------------------------------------------------------

IOResult RefAnimMultiSubMtl::Save(ISave* isave) {
    using typechunks::WriteValueChunk;
    IOResult res = typechunks::WriteBaseChunk(*this, isave);
    if (res != IO_OK) return res;
    if (NumMtls >= 0 && (res = WriteValueChunk(isave, kNumMtlsChunk, NumMtls)) != IO_OK) return res;
    auto count = [](const auto& list) { return static_cast<int>(list.size()); };
    if (!ChangedMtls.empty()) {
        if ((res = WriteValueChunk(isave, kMtlCountChunk, count(ChangedMtls))) != IO_OK) return res;
        for (const ChangedMtl& e : ChangedMtls)
            if ((res = WriteValueChunk(isave, kMtlChunk, e.slot)) != IO_OK) return res;
    }
    if (!ChangedIDs.empty()) {
        if ((res = WriteValueChunk(isave, kIdCountChunk, count(ChangedIDs))) != IO_OK) return res;
        for (const ChangedID& e : ChangedIDs)
            if ((res = WritePair(isave, kIdChunk, e.id, e.slot)) != IO_OK) return res;
    }
    if (!ChangedNames.empty()) {
        if ((res = WriteValueChunk(isave, kNameCountChunk, count(ChangedNames))) != IO_OK)
            return res;
        for (const auto& e : ChangedNames) {
            isave->BeginChunk(kNameChunk);
            res = typechunks::WriteStringChunk(isave, 0, e->name);
            if (res == IO_OK) res = WriteValueChunk(isave, 1, e->slot);
            isave->EndChunk();
            if (res != IO_OK) return res;
        }
    }
    if (!ChangedStates.empty()) {
        if ((res = WriteValueChunk(isave, kStateCountChunk, count(ChangedStates))) != IO_OK)
            return res;
        for (const ChangedState& e : ChangedStates)
            if ((res = WritePair(isave, kStateChunk, e.state, e.slot)) != IO_OK) return res;
    }
    return IO_OK;
}

void RefAnimMultiSubMtl::ClearLists() {
    NumMtls = -1;
    // The materials are references: dropped before their entries go.
    for (int i = NumRefs() - 1; i >= 2; --i)
        if (GetReference(i)) ReplaceReference(i, nullptr);
    ChangedMtls.clear();
    ChangedIDs.clear();
    ChangedNames.clear();
    ChangedStates.clear();
}

IOResult RefAnimMultiSubMtl::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        int reserve = 0;
        int first = 0;
        int second = 0;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case kNumMtlsChunk:
            err = typechunks::ReadValue(iload, NumMtls);
            break;
        case kMtlCountChunk:
            if ((err = ReadSlotCount(iload, reserve)) == IO_OK)
                ChangedMtls.reserve(ChangedMtls.size() + static_cast<std::size_t>(reserve));
            break;
        case kMtlChunk:
            if ((err = typechunks::ReadValue(iload, first)) == IO_OK)
                ChangedMtls.push_back({nullptr, first});
            break;
        case kIdCountChunk:
            if ((err = ReadSlotCount(iload, reserve)) == IO_OK)
                ChangedIDs.reserve(ChangedIDs.size() + static_cast<std::size_t>(reserve));
            break;
        case kIdChunk:
            if ((err = ReadPair(iload, first, second)) == IO_OK)
                ChangedIDs.push_back({first, second});
            break;
        case kNameCountChunk:
            if ((err = ReadSlotCount(iload, reserve)) == IO_OK)
                ChangedNames.reserve(ChangedNames.size() + static_cast<std::size_t>(reserve));
            break;
        case kNameChunk: {
            // Two sub-chunks, the name and the slot, read in order whatever their ids.
            auto entry = std::make_unique<ChangedName>(ChangedName{WStr(), 0});
            if ((err = iload->OpenChunk()) == IO_OK)
                err = typechunks::ReadString(iload, entry->name);
            if (err == IO_OK) err = iload->CloseChunk();
            if (err == IO_OK) err = iload->OpenChunk();
            if (err == IO_OK) err = typechunks::ReadValue(iload, entry->slot);
            if (err == IO_OK) err = iload->CloseChunk();
            if (err == IO_OK) ChangedNames.push_back(std::move(entry));
            break;
        }
        case kStateCountChunk:
            if ((err = ReadSlotCount(iload, reserve)) == IO_OK)
                ChangedStates.reserve(ChangedStates.size() + static_cast<std::size_t>(reserve));
            break;
        case kStateChunk:
            if ((err = ReadPair(iload, first, second)) == IO_OK)
                ChangedStates.push_back({first, second});
            break;
        default:
            break;
        }
        if (err == IO_OK) err = iload->CloseChunk();
        if (err != IO_OK) {
            ClearLists();
            return err == IO_END ? IO_ERROR : err;
        }
    }
    if (res != IO_END) {
        ClearLists();
        return res;
    }
    return IO_OK;
}

// ---- Debug
// ---------------------------------------------------------------------------------------

WStr RefAnimMultiSubMtl::GetDataText() {
    WStr text = RefAnim::GetDataText();
    WStr part;
    part.printf(L"\nNumMtls: %d", NumMtls);
    text += part;
    text += L"\nChanged Mtls: ";
    for (const ChangedMtl& e : ChangedMtls) {
        // The material's host serial tells the entries' materials apart (0: none).
        part.printf(L"%d(%d), ", e.mtl ? static_cast<int>(e.mtl->HostSerial() & 0x7fffffff) : 0,
                    e.slot);
        text += part;
    }
    text += L"\nChanged IDs: ";
    for (const ChangedID& e : ChangedIDs) {
        part.printf(L"%d(%d), ", e.id, e.slot);
        text += part;
    }
    text += L"\nChanged Names: ";
    for (const auto& e : ChangedNames) {
        part.printf(L"%s(%d), ", e->name.data(), e->slot);
        text += part;
    }
    text += L"\nChanged States: ";
    for (const ChangedState& e : ChangedStates) {
        part.printf(L"%d(%d), ", e.state, e.slot);
        text += part;
    }
    return text;
}

WStr RefAnimMultiSubMtl::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMMULTISUBMTL));
}

namespace {

class RefAnimMultiSubMtlClassDesc : public TorvanesClassDesc {
public:
    RefAnimMultiSubMtlClassDesc()
        : TorvanesClassDesc(L"RefAnimMultiSubMtl", IDS_CLASS_REFANIMMULTISUBMTL,
                            REFANIM_SUPERCLASS_ID, RefAnimMultiSubMtl::kClassID) {}
    void* Create(BOOL) override { return new RefAnimMultiSubMtl(); }
};

} // namespace

ClassDesc2* GetRefAnimMultiSubMtlDesc() {
    static RefAnimMultiSubMtlClassDesc theDesc;
    return &theDesc;
}
