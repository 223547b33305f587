#include "refanim/RefAnimPblock2.h"

#include <algorithm>
#include <utility>

#include "core/opstate.h"
#include "core/paramutil.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/iparamb2.h"
#include "sdk/mxs.h"

namespace {

// A block read from a scene file has no owner yet when the load gives it to the record, so no
// reference values are snapshotted then: they are taken once the whole file is back. Without
// them a reference the user picks after a reopen is not seen as one, and the record made for
// an earlier pick would put that one back at the next reload.
class SnapshotAfterLoad final : public PostLoadCallback {
public:
    explicit SnapshotAfterLoad(RefAnimPblock2* record)
        : record_(record), serial_(record->HostSerial()) {}
    void proc(ILoad*) override {
        if (host::IsLive(record_, serial_) && record_->GetBlock())
            record_->SnapshotRefTabs(record_->GetBlock());
        delete this;
    }

private:
    RefAnimPblock2* record_;
    std::uint64_t serial_;
};

// The smallest saved item: a kind chunk (6 + 4 bytes) and an empty item chunk (6).
constexpr ULONG kMinSavedItemBytes = 16;

IOResult ReadAll(ILoad* iload, void* data, ULONG size) {
    ULONG read = 0;
    const IOResult res = iload->Read(data, size, &read);
    if (res != IO_OK) return res;
    return read == size ? IO_OK : IO_ERROR;
}

IOResult WriteChunk(ISave* isave, USHORT id, const void* data, ULONG size) {
    ULONG written = 0;
    isave->BeginChunk(id);
    const IOResult res = isave->Write(data, size, &written);
    isave->EndChunk();
    return res;
}

WStr ListText(const RefAnimPblock2::ParamList& list) {
    WStr text;
    for (const Pblock2Param* item : list) {
        WStr entry;
        entry.printf(L"%d-%d,", item->ParamId, item->TabIndex);
        text += entry;
    }
    return text;
}

// Raises the LocDep transfer flag for one scope.
class LocDepTransferScope {
public:
    LocDepTransferScope() { SetLocDepTransferFlag(1); }
    ~LocDepTransferScope() { SetLocDepTransferFlag(0); }
    LocDepTransferScope(const LocDepTransferScope&) = delete;
    LocDepTransferScope& operator=(const LocDepTransferScope&) = delete;
};

} // namespace

int GetPblock2Kind(Animatable* parent) {
    if (!parent) return 0x230004;
    const SClass_ID sc = parent->SuperClassID();
    const Class_ID cid = parent->ClassID();
    if (sc == SCLASS_CUSTATTRIB) return 0x230029;
    if (sc == SCLASS_CTRL_POSITION && (cid == Class_ID(0x2019, 0) || cid == Class_ID(0x2011, 0)))
        return 0x23002a;
    if (sc == SCLASS_CTRL_ROTATION && (cid == Class_ID(0x2020, 0) || cid == Class_ID(0x2021, 0)))
        return 0x23002a;
    return 0x230004;
}

RefAnimPblock2::RefAnimPblock2(BYTE tabResizeOverride, int undoAsOneStep)
    : TabResizeOverride(tabResizeOverride), UndoAsOneStep(undoAsOneStep) {}

RefAnimPblock2::~RefAnimPblock2() {
    DeleteAllRefs();
    DeleteItems(Params);
    DeleteItems(Tabs);
    ClearSnapshots();
}

int RefAnimPblock2::GetTypeCode() {
    switch (TabResizeOverride) {
    case 1:
        return 0x230029;
    case 2:
        return 0x23002a;
    case 0:
        return UndoAsOneStep ? 0x30036 : 0x230004;
    default:
        return 0x230004;
    }
}

WStr RefAnimPblock2::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPBLOCK2));
}

// ---- References --------------------------------------------------------------------------------

RefTargetHandle RefAnimPblock2::GetReference(int i) {
    return i == 0 ? Anim : i == 1 ? OwnerRef : nullptr;
}

void RefAnimPblock2::SetReference(int i, RefTargetHandle target) {
    if (i == 1) {
        OwnerRef = target;
        return;
    }
    if (i != 0) return;
    Anim = target;
    if (target) SnapshotRefTabs(GetBlock());
}

IParamBlock2* RefAnimPblock2::GetBlock() {
    return Anim && Anim->SuperClassID() == SCLASS_PARAMBLOCK2 ? dynamic_cast<IParamBlock2*>(Anim)
                                                              : nullptr;
}

BOOL RefAnimPblock2::DependsOnAnim(ReferenceTarget* target) {
    if (target && target == Anim) return FALSE;
    return TestOverriddenFlag(REFANIM_LOCDEP) ? TRUE : FALSE;
}

// ---- Snapshots ---------------------------------------------------------------------------------

RefAnimPblock2::RefValue RefAnimPblock2::ValueOf(ReferenceTarget* target) {
    return RefValue{target, target ? target->HostSerial() : 0};
}

RefAnimPblock2::RefValue RefAnimPblock2::CurrentRef(IParamBlock2* block, ParamID id, int tabIndex) {
    return ValueOf(block->GetReferenceTarget(id, 0, tabIndex));
}

void RefAnimPblock2::ClearSnapshots() {
    for (RefSnapshot* snap : RefSnapshots)
        delete snap;
    RefSnapshots.clear();
}

RefAnimPblock2::RefSnapshot* RefAnimPblock2::SnapshotOf(int k) {
    return k >= 0 && k < static_cast<int>(RefSnapshots.size()) ? RefSnapshots[k] : nullptr;
}

void RefAnimPblock2::SnapshotRefTabs(IParamBlock2* block) {
    ClearSnapshots();
    TabCounts.ZeroCount();
    HasOwnerRefs = 0;
    if (!block) return;
    // Table counts are kept for every block: change marking compares them also without owner.
    const int n = block->NumParams();
    TabCounts.SetCount(n);
    bool anyReference = false;
    for (int k = 0; k < n; ++k) {
        const ParamID id = block->IndextoID(k);
        const int type = block->GetParameterType(id);
        TabCounts[k] = ParamIsTable(type) ? block->Count(id) : 0;
        anyReference = anyReference || IsReferenceParamType(type);
    }
    // A block without reference-valued parameters keeps no reference values, whatever its
    // owner: the owner is looked up (a walk over the block's dependents) only when it matters.
    if (!anyReference || !GetPblock2Owner(block)) return;
    RefSnapshots.assign(static_cast<std::size_t>(n), nullptr);
    bool any = false;
    for (int k = 0; k < n; ++k) {
        const ParamID id = block->IndextoID(k);
        const ParamDef& def = block->GetParamDef(id);
        if (!IsReferenceParamType(def.type)) continue;
        any = true;
        auto* snap = new RefSnapshot;
        const int items = ParamIsTable(def.type) ? block->Count(id) : 1;
        for (int t = 0; t < items; ++t)
            snap->push_back(CurrentRef(block, id, t));
        RefSnapshots[static_cast<std::size_t>(k)] = snap;
        if (def.flags & P_OWNERS_REF) HasOwnerRefs = 1;
    }
    if (!any) RefSnapshots.clear();
}

void RefAnimPblock2::SyncTabSnapshot(IParamBlock2* block, ParamID id, int k) {
    if (!block || k < 0 || k >= TabCounts.Count()) return;
    const int count = block->Count(id);
    TabCounts[k] = count;
    if (RefSnapshot* snap = SnapshotOf(k)) {
        snap->clear();
        if (GetPblock2Owner(block))
            for (int t = 0; t < count; ++t)
                snap->push_back(CurrentRef(block, id, t));
    }
}

// ---- Change marking ----------------------------------------------------------------------------

void RefAnimPblock2::SetModifiedWithUndo() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimPblock2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                           RefMessage message, BOOL) {
    if (message != REFMSG_CHANGE || !hTarget || hTarget != Anim) return REF_STOP;
    IParamBlock2* block = GetBlock();
    if (!block) return REF_STOP;
    int t = -1;
    const ParamID id = block->LastNotifyParamID(t);
    const int k = block->IDtoIndex(id);
    if (k < 0) return REF_STOP;
    const ParamDef& def = block->GetParamDef(id);
    if ((def.flags & P_READ_ONLY) || !def.int_name || !*def.int_name) return REF_STOP;
    const bool isTable = ParamIsTable(def.type);
    const bool countChanged = isTable && k < TabCounts.Count() && TabCounts[k] != block->Count(id);
    const std::uint64_t serial = HostSerial();

    if (GetOperationState() != OpIdle) {
        // The system's own operations only keep the snapshots in step.
        if (countChanged) {
            SyncTabSnapshot(block, id, k);
            return REF_STOP;
        }
        if (isTable && t < 0) return REF_STOP;
        if (!isTable) t = 0;
        RefSnapshot* snap = SnapshotOf(k);
        if (snap && t < static_cast<int>(snap->size()) && GetPblock2Owner(block))
            (*snap)[static_cast<std::size_t>(t)] = CurrentRef(block, id, t);
        return REF_STOP;
    }

    if (countChanged) {
        if (!IsUndoingOrRedoing()) ReReadRegrownItems(block, id, TabCounts[k], block->Count(id));
        if (RecordTabResize(block, id, k, def.type & ~TYPE_TAB) == 1) return REF_STOP;
    }
    if (isTable && t < 0) return REF_STOP;
    if (!isTable) t = 0;
    if (RefSnapshot* snap = SnapshotOf(k); snap && t < static_cast<int>(snap->size())) {
        if (!GetPblock2Owner(block)) return REF_STOP;
        const RefValue current = CurrentRef(block, id, t);
        if ((*snap)[static_cast<std::size_t>(t)] == current) return REF_STOP;
        if (!IsUndoingOrRedoing()) {
            SetModifiedWithUndo();
            RecordRefTabChange(id, isTable ? t : -1);
        } else if ((def.type & ~TYPE_TAB) == TYPE_TEXMAP && Owner) {
            Owner->SetResyncPending(1);
        }
        if (!host::IsLive(this, serial)) return REF_STOP;
        if (RefSnapshot* again = SnapshotOf(k); again && t < static_cast<int>(again->size()))
            (*again)[static_cast<std::size_t>(t)] = current;
        return REF_STOP;
    }
    // A controlled item is tracked by its controller's own record.
    if (!block->GetController(id, t)) {
        if (!IsUndoingOrRedoing()) SetModifiedWithUndo();
        RecordParamChange(id, t);
    }
    return REF_STOP;
}

void RefAnimPblock2::AppendItem(int which, Pblock2Param* item) {
    if (theHold.Holding()) theHold.Put(new Param2ArrayRestore(this, which, item, true));
    EditList(which).push_back(item);
}

void RefAnimPblock2::ReReadItem(int which, int position, IParamBlock2* block) {
    if (theHold.Holding() && !IsUndoingOrRedoing())
        theHold.Put(new Param2ValueRestore(this, which, position));
    EditList(which)[static_cast<std::size_t>(position)]->ReadFromBlock(block);
}

void RefAnimPblock2::ReReadRegrownItems(IParamBlock2* block, ParamID id, int from, int to) {
    for (std::size_t i = 0; i < Params.size(); ++i) {
        const Pblock2Param* item = Params[i];
        if (item->ParamId == id && item->TabIndex >= from && item->TabIndex < to)
            ReReadItem(0, static_cast<int>(i), block);
    }
}

void RefAnimPblock2::RecordParamChange(ParamID id, int tabIndex) {
    IParamBlock2* block = GetBlock();
    for (std::size_t i = 0; i < Params.size(); ++i)
        if (Params[i]->ParamId == id && Params[i]->TabIndex == tabIndex) {
            if (block) ReReadItem(0, static_cast<int>(i), block);
            return;
        }
    if (IsUndoingOrRedoing()) return;
    AppendItem(0, CreatePblock2ParamForType(this, id, tabIndex));
}

int RefAnimPblock2::RecordTabResize(IParamBlock2* block, ParamID id, int k, int baseType) {
    if (IsUndoingOrRedoing()) {
        SyncTabSnapshot(block, id, k);
        return 0;
    }
    switch (TabResizeOverride) {
    case 0:
        // The record gives its place to a record of the block's parent; it may be gone after.
        SyncTabSnapshot(block, id, k);
        PromoteToParent();
        return 1;
    case 2:
        SyncTabSnapshot(block, id, k);
        return 0;
    case 1: {
        auto found = std::find_if(Tabs.begin(), Tabs.end(),
                                  [&](const Pblock2Param* item) { return item->ParamId == id; });
        if (found != Tabs.end()) {
            ReReadItem(1, static_cast<int>(found - Tabs.begin()), block);
        } else {
            auto* size = new TabParam;
            Pblock2Param::Init(size, id, -1, block);
            AppendItem(1, size);
        }
        const std::uint64_t serial = HostSerial();
        for (int t = 0; t < block->Count(id) && host::IsLive(this, serial); ++t) {
            if (IsReferenceParamType(baseType))
                RecordRefTabChange(id, t);
            else
                RecordParamChange(id, t);
        }
        if (!host::IsLive(this, serial)) return 1;
        SyncTabSnapshot(block, id, k);
        SetModifiedWithUndo();
        return 1;
    }
    default:
        return 0;
    }
}

void RefAnimPblock2::RecordRefTabChange(ParamID id, int tabIndex) {
    IParamBlock2* block = GetBlock();
    if (!block || !GetPblock2Owner(block) || !Owner) return;
    ReferenceTarget* value = block->GetReferenceTarget(id, 0, tabIndex < 0 ? 0 : tabIndex);
    NamePath names = Path;
    const WStr paramName = GetParamName(block, id);
    names.Append(1, &paramName);
    Tab<int> numbers = PathByNumber;
    const int number = block->IDtoIndex(id) + 1;
    numbers.Append(1, &number);
    if (tabIndex >= 0) {
        const WStr item(LoadResourceString(IDS_PATH_TABITEM));
        names.Append(1, &item);
        numbers.Append(1, &tabIndex);
    }
    RefBase* owner = Owner;
    owner->AddRefAnimsForSubTree(value, block, std::move(names), std::move(numbers), TRUE, TRUE);
    owner->RefreshSubAnimTree();
}

// ---- Collect and override ----------------------------------------------------------------------

int RefAnimPblock2::HeldTableItems(const TabParam& size) {
    int held = 0;
    for (const Pblock2Param* item : Params)
        if (item->Name == size.Name && item->TabIndex >= held) held = item->TabIndex + 1;
    if (!IsReferenceParamType(size.BaseType) || !Owner) return held;
    // The records of the items' references lie under this record's path, the parameter's name
    // and "TabItem", with the item index as the last number.
    const WStr tabItem(LoadResourceString(IDS_PATH_TABITEM));
    const int names = Path.Count();
    const int numbers = PathByNumber.Count();
    Tab<RefAnim*> anims = Owner->GetRefAnims();
    for (int i = 0; i < anims.Count(); ++i) {
        RefAnim* r = anims[i];
        if (!r || r == this) continue;
        const NamePath path = r->GetPath();
        const Tab<int> byNumber = r->GetPathByNumber();
        if (path.Count() < names + 2 || byNumber.Count() < numbers + 2) continue;
        bool under = path[names] == size.Name && path[names + 1] == tabItem;
        for (int k = 0; under && k < names; ++k)
            under = path[k] == Path[k];
        const int index = byNumber[numbers + 1];
        if (under && index >= held) held = index + 1;
    }
    return held;
}

void RefAnimPblock2::Collect(Animatable* root) {
    RefAnim::Collect(root);
    IParamBlock2* block = GetBlock();
    if (!block) return;
    if (TestOverriddenFlag(REFANIM_LOCDEP)) {
        auto* owner = dynamic_cast<ReferenceTarget*>(GetPblock2Owner(block));
        if (owner && owner != OwnerRef) ReplaceReference(1, owner);
    }
    // Owner-held references send no change message: they are compared here.
    if (!HasOwnerRefs || !GetPblock2Owner(block) ||
        static_cast<int>(RefSnapshots.size()) != block->NumParams())
        return;
    const std::uint64_t serial = HostSerial();
    for (int k = 0; k < block->NumParams(); ++k) {
        const ParamID id = block->IndextoID(k);
        const ParamDef& def = block->GetParamDef(id);
        RefSnapshot* snap = SnapshotOf(k);
        if (!snap || !IsReferenceParamType(def.type)) continue;
        const bool isTable = ParamIsTable(def.type);
        const int items = isTable ? block->Count(id) : std::min<int>(1, snap->size());
        if (isTable && items != static_cast<int>(snap->size())) continue;
        for (int t = 0; t < items; ++t) {
            const RefValue current = CurrentRef(block, id, t);
            if ((*snap)[static_cast<std::size_t>(t)] == current) continue;
            SetModifiedWithUndo();
            RecordRefTabChange(id, isTable ? t : -1);
            if (!host::IsLive(this, serial)) return;
            snap = SnapshotOf(k);
            if (!snap || t >= static_cast<int>(snap->size())) break;
            (*snap)[static_cast<std::size_t>(t)] = current;
        }
    }
}

void RefAnimPblock2::Override(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->SuperClassID() != SCLASS_PARAMBLOCK2)
        return;
    auto* block = dynamic_cast<IParamBlock2*>(found);
    if (!block) return;
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        const bool began = UndoAsOneStep && !theHold.Holding();
        if (began) theHold.Begin();
        // The writes may reach this record when the block is already its own: walk copies.
        const ParamList tabs = Tabs;
        const ParamList params = Params;
        try {
            for (Pblock2Param* item : tabs) {
                // A size read from a file is a hint: the table grows only as far as the
                // record has items for.
                if (auto* size = dynamic_cast<TabParam*>(item))
                    size->GrowthLimit = HeldTableItems(*size);
                item->ApplyToBlock(block);
            }
            for (Pblock2Param* item : params)
                item->ApplyToBlock(block);
        } catch (...) {
            if (began) theHold.Accept(L"Override");
            throw;
        }
        if (began) theHold.Accept(L"Override");
    }
    SetAnim(block);
    SetPathByNumber(numbers, FALSE);
}

void RefAnimPblock2::OverrideLocDep(Animatable* a) {
    auto* newBlock = dynamic_cast<ReferenceTarget*>(a);
    if (!Anim || !TestOverriddenFlag(REFANIM_LOCDEP) || !newBlock || newBlock == Anim ||
        newBlock->ClassID() != Anim->ClassID())
        return;
    ReferenceTarget* oldBlock = Anim;
    auto* oldPb = dynamic_cast<IParamBlock2*>(oldBlock);
    ReferenceMaker* oldOwner = oldPb ? GetPblock2Owner(oldPb) : nullptr;
    {
        LocDepTransferScope transfer;
        std::vector<std::pair<ReferenceMaker*, std::uint64_t>> dependents;
        DependentIterator it(oldBlock);
        while (ReferenceMaker* maker = it.Next())
            if (maker != oldOwner) dependents.emplace_back(maker, maker->HostSerial());
        for (auto [maker, serial] : dependents) {
            for (int i = 0; host::IsLive(maker, serial) && i < maker->NumRefs(); ++i)
                if (maker->GetReference(i) == oldBlock && maker->MayTransferReference(i))
                    maker->ReplaceReference(i, newBlock);
        }
        newBlock->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        newBlock->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    // The new block's owner is kept from now on. The old one goes with the load, which clears
    // the undo list anyway; kept until the next save's collect, it would be freed there outside
    // any undo step, and with it what it still held that only the undo list needs by then (the
    // user's map or controller replaced again since).
    auto* newPb = dynamic_cast<IParamBlock2*>(newBlock);
    if (auto* owner = newPb ? dynamic_cast<ReferenceTarget*>(GetPblock2Owner(newPb)) : nullptr;
        owner && owner != OwnerRef)
        ReplaceReference(1, owner);
    LastOperation = IDS_STEP_REFANIM_OVERRIDE_LOCDEP;
}

RefTargetHandle RefAnimPblock2::Clone(RemapDir& remap) {
    auto* copy = new RefAnimPblock2(TabResizeOverride, UndoAsOneStep);
    copy->Path = Path;
    copy->PathByNumber = PathByNumber;
    copy->OverriddenState = OverriddenState;
    if (TestOverriddenFlag(REFANIM_LOCDEP) && OwnerRef && Anim) {
        if (ReferenceTarget* owner = remap.CloneRef(OwnerRef)) {
            copy->ReplaceReference(1, owner);
            ReferenceTarget* block = remap.FindMapping(Anim);
            bool held = false;
            for (int i = 0; block && i < owner->NumRefs() && !held; ++i)
                held = owner->GetReference(i) == block;
            if (held) copy->ReplaceReference(0, block);
        }
    }
    for (const Pblock2Param* item : Params)
        copy->Params.push_back(item->Clone());
    for (const Pblock2Param* item : Tabs)
        copy->Tabs.push_back(item->Clone());
    return copy;
}

// ---- Saving ------------------------------------------------------------------------------------

IOResult RefAnimPblock2::SaveParamList(ISave* isave, const ParamList& list) {
    const int count = static_cast<int>(list.size());
    if (IOResult res = WriteChunk(isave, PB2LIST_COUNT_CHUNK, &count, sizeof(count)); res != IO_OK)
        return res;
    for (const Pblock2Param* item : list) {
        const int kind = item->GetKind();
        if (IOResult res = WriteChunk(isave, PB2LIST_KIND_CHUNK, &kind, sizeof(kind)); res != IO_OK)
            return res;
        isave->BeginChunk(PB2LIST_ITEM_CHUNK);
        const IOResult res = const_cast<Pblock2Param*>(item)->Save(isave);
        isave->EndChunk();
        if (res != IO_OK) return res;
    }
    return IO_OK;
}

IOResult RefAnimPblock2::LoadParamList(ILoad* iload, ParamList& list) {
    // The list chunk is open: its length bounds what a count can ask for.
    const ULONG bytes = iload->CurChunkLength();
    bool haveKind = false;
    int kind = 0;
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        switch (iload->CurChunkID()) {
        case PB2LIST_COUNT_CHUNK: {
            int count = 0;
            err = ReadAll(iload, &count, sizeof(count));
            if (err == IO_OK && count < 0) err = IO_ERROR;
            if (err == IO_OK)
                list.reserve(list.size() + std::min<std::size_t>(static_cast<std::size_t>(count),
                                                                 bytes / kMinSavedItemBytes));
            break;
        }
        case PB2LIST_KIND_CHUNK:
            err = ReadAll(iload, &kind, sizeof(kind));
            haveKind = err == IO_OK;
            break;
        case PB2LIST_ITEM_CHUNK: {
            if (!haveKind) {
                err = IO_ERROR;
                break;
            }
            haveKind = false;
            Pblock2Param* item = CreatePblock2ParamForKind(kind);
            err = item->Load(iload);
            if (err == IO_OK)
                list.push_back(item);
            else
                delete item;
            break;
        }
        default:
            break;
        }
        if (err != IO_OK) return err;
        if (IOResult closed = iload->CloseChunk(); closed != IO_OK) return closed;
    }
    return res == IO_END ? IO_OK : res;
}

IOResult RefAnimPblock2::Save(ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    IOResult res = SaveBase(isave);
    isave->EndChunk();
    if (res != IO_OK) return res;
    isave->BeginChunk(PBLOCK2_PARAMS_CHUNK);
    res = SaveParamList(isave, Params);
    isave->EndChunk();
    if (res != IO_OK) return res;
    isave->BeginChunk(PBLOCK2_TABS_CHUNK);
    res = SaveParamList(isave, Tabs);
    isave->EndChunk();
    if (res != IO_OK) return res;
    res = WriteChunk(isave, PBLOCK2_RESIZE_CHUNK, &TabResizeOverride, sizeof(TabResizeOverride));
    if (res != IO_OK) return res;
    return WriteChunk(isave, PBLOCK2_ONESTEP_CHUNK, &UndoAsOneStep, sizeof(UndoAsOneStep));
}

IOResult RefAnimPblock2::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case PBLOCK2_PARAMS_CHUNK:
            err = LoadParamList(iload, Params);
            break;
        case PBLOCK2_TABS_CHUNK:
            err = LoadParamList(iload, Tabs);
            break;
        case PBLOCK2_RESIZE_CHUNK:
            err = ReadAll(iload, &TabResizeOverride, sizeof(TabResizeOverride));
            break;
        case PBLOCK2_ONESTEP_CHUNK:
            err = ReadAll(iload, &UndoAsOneStep, sizeof(UndoAsOneStep));
            break;
        default:
            break;
        }
        if (err == IO_OK) err = iload->CloseChunk();
        if (err != IO_OK) {
            DeleteItems(Params);
            return err;
        }
    }
    if (res != IO_END) {
        DeleteItems(Params);
        return res;
    }
    iload->RegisterPostLoadCallback(new SnapshotAfterLoad(this));
    return IO_OK;
}

void RefAnimPblock2::DeleteItems(ParamList& list) {
    for (Pblock2Param* item : list)
        delete item;
    list.clear();
}

// ---- Diagnostics -------------------------------------------------------------------------------

WStr RefAnimPblock2::GetDataText() {
    WStr text = RefAnim::GetDataText();
    WStr mode;
    mode.printf(L"\nTabResizeOverride: %d", static_cast<int>(TabResizeOverride));
    text += mode;
    text += L"\nOverridden Params: ";
    text += ListText(Params);
    text += L"\nOverridden Tabs: ";
    text += ListText(Tabs);
    return text;
}

void RefAnimPblock2::PrintData() {
    the_listener->edit_stream->puts((WStr(L"\n") + GetDataText()).data());
    the_listener->edit_stream->flush();
}

// ---- Undo records ------------------------------------------------------------------------------

Param2ArrayRestore::Param2ArrayRestore(RefAnimPblock2* record, int which, Pblock2Param* item,
                                       bool added)
    : record_(record), serial_(record->HostSerial()), which_(which),
      undoItems_(record->EditList(which)), item_(item), added_(added) {}

Param2ArrayRestore::~Param2ArrayRestore() {
    // An undone addition, or a kept removal, leaves the item to this record alone.
    if (added_ != undone_) return;
    const RefAnimPblock2::ParamList* list = List();
    if (list && std::find(list->begin(), list->end(), item_) != list->end()) return;
    delete item_;
}

RefAnimPblock2::ParamList* Param2ArrayRestore::List() {
    return host::IsLive(record_, serial_) ? &record_->EditList(which_) : nullptr;
}

void Param2ArrayRestore::Restore(int isUndo) {
    RefAnimPblock2::ParamList* list = List();
    if (!list) return;
    if (isUndo) redoItems_ = *list;
    *list = undoItems_;
    undone_ = true;
}

void Param2ArrayRestore::Redo() {
    RefAnimPblock2::ParamList* list = List();
    if (!list) return;
    *list = redoItems_;
    undone_ = false;
}

Param2ValueRestore::Param2ValueRestore(RefAnimPblock2* record, int which, int position)
    : record_(record), serial_(record->HostSerial()), which_(which), position_(position),
      item_(record->EditList(which)[static_cast<std::size_t>(position)]), before_(item_->Clone()) {}

Param2ValueRestore::~Param2ValueRestore() {
    delete before_;
    delete after_;
}

Pblock2Param* Param2ValueRestore::Item() {
    if (!host::IsLive(record_, serial_)) return nullptr;
    RefAnimPblock2::ParamList& list = record_->EditList(which_);
    if (position_ >= static_cast<int>(list.size())) return nullptr;
    Pblock2Param* item = list[static_cast<std::size_t>(position_)];
    return item == item_ ? item : nullptr;
}

void Param2ValueRestore::Restore(int isUndo) {
    Pblock2Param* item = Item();
    if (!item) return;
    if (isUndo) {
        delete after_;
        after_ = item->Clone();
    }
    item->CopyFrom(*before_);
}

void Param2ValueRestore::Redo() {
    if (Pblock2Param* item = Item(); item && after_) item->CopyFrom(*after_);
}

// ---- Class descriptor --------------------------------------------------------------------------

namespace {

class RefAnimPblock2ClassDesc : public TorvanesClassDesc {
public:
    RefAnimPblock2ClassDesc()
        : TorvanesClassDesc(L"RefAnimPblock2", IDS_CLASS_REFANIMPBLOCK2, REFANIM_SUPERCLASS_ID,
                            RefAnimPblock2::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPblock2(0, 0); }
};

} // namespace

ClassDesc2* GetRefAnimPblock2Desc() {
    static RefAnimPblock2ClassDesc theDesc;
    return &theDesc;
}
