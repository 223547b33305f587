#include "refanim/RefAnimPblock.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/iparamb.h"
#include "sdk/mxs.h"

namespace {

template <class T> IOResult ReadExactly(ILoad* iload, T* data, ULONG size) {
    ULONG read = 0;
    const IOResult res = iload->Read(data, size, &read);
    if (res != IO_OK) return res;
    return read == size ? IO_OK : IO_ERROR;
}

bool ControllerHasSubAnims(IParamBlock* block, int index) {
    Control* c = block->GetController(index);
    return c && c->NumSubs() > 0;
}

} // namespace

WStr RefAnimPblock::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPBLOCK));
}

BOOL RefAnimPblock::DependsOnAnim(ReferenceTarget*) {
    return TestOverriddenFlag(REFANIM_LOCDEP) ? TRUE : FALSE;
}

// ---- Capture and apply -------------------------------------------------------------------------

void RefAnimPblock::CaptureParam(PblockParam& entry, IParamBlock* block) {
    if (!block || entry.Index < 0 || entry.Index >= block->NumParams()) return;
    const int i = entry.Index;
    switch (block->GetParameterType(i)) {
    case TYPE_FLOAT:
        entry.Value[0] = block->GetFloat(i, 0);
        entry.Value[1] = entry.Value[2] = 0.0f;
        break;
    case TYPE_INT:
    case TYPE_BOOL:
        entry.Value[0] = static_cast<float>(block->GetInt(i, 0));
        entry.Value[1] = entry.Value[2] = 0.0f;
        break;
    case TYPE_RGBA:
    case TYPE_POINT3: {
        const Point3 p = block->GetPoint3(i, 0);
        entry.Value[0] = p.x;
        entry.Value[1] = p.y;
        entry.Value[2] = p.z;
        break;
    }
    default:
        break;
    }
}

void RefAnimPblock::ApplyParam(const PblockParam& entry, IParamBlock* block) {
    if (!block || entry.Index < 0 || entry.Index >= block->NumParams()) return;
    const int i = entry.Index;
    switch (block->GetParameterType(i)) {
    case TYPE_FLOAT:
        if (block->GetFloat(i, 0) == entry.Value[0] || ControllerHasSubAnims(block, i)) return;
        block->SetValue(i, 0, entry.Value[0]);
        break;
    case TYPE_INT:
    case TYPE_BOOL: {
        const int v = static_cast<int>(entry.Value[0]);
        if (block->GetInt(i, 0) == v || ControllerHasSubAnims(block, i)) return;
        block->SetValue(i, 0, v);
        break;
    }
    case TYPE_RGBA:
    case TYPE_POINT3: {
        const Point3 stored(entry.Value[0], entry.Value[1], entry.Value[2]);
        if (block->GetPoint3(i, 0) == stored) return;
        block->SetValue(i, 0, stored);
        break;
    }
    default:
        break;
    }
}

// ---- Change marking and override ---------------------------------------------------------------

RefResult RefAnimPblock::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                          RefMessage message, BOOL) {
    if (message != REFMSG_CHANGE || GetOperationState() != OpIdle || IsUndoingOrRedoing())
        return REF_STOP;
    auto* block = dynamic_cast<IParamBlock*>(hTarget);
    if (!block || hTarget != Anim) return REF_STOP;
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    const int k = block->LastNotifyParamNum();
    if (k < 0 || block->GetController(k)) return REF_STOP;
    for (int i = 0; i < Params.Count(); ++i) {
        if (Params[i].Index != k) continue;
        if (theHold.Holding()) theHold.Put(new PblockParamRestore(this, i));
        CaptureParam(Params[i], block);
        return REF_STOP;
    }
    if (theHold.Holding()) theHold.Put(new ParamArrayRestore(this));
    PblockParam entry;
    entry.Index = k;
    CaptureParam(entry, block);
    Params.Append(1, &entry);
    return REF_STOP;
}

void RefAnimPblock::Override(Animatable* root) {
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->SuperClassID() != SCLASS_PARAMBLOCK)
        return;
    auto* block = dynamic_cast<IParamBlock*>(found);
    if (!block) return;
    if (TestOverriddenFlag(REFANIM_MODIFIED))
        for (int i = 0; i < Params.Count(); ++i)
            ApplyParam(Params[i], block);
    SetAnim(block);
    SetPathByNumber(numbers, FALSE);
}

RefTargetHandle RefAnimPblock::Clone(RemapDir& remap) {
    auto* copy = new RefAnimPblock();
    BaseClone(this, copy, remap);
    copy->Params = Params;
    return copy;
}

// ---- Saving ------------------------------------------------------------------------------------

IOResult RefAnimPblock::Save(ISave* isave) {
    isave->BeginChunk(REFANIM_BASE_CHUNK);
    const IOResult base = SaveBase(isave);
    isave->EndChunk();
    if (base != IO_OK) return base;
    ULONG written = 0;
    const int count = Params.Count();
    isave->BeginChunk(PBLOCK_COUNT_CHUNK);
    IOResult res = isave->Write(&count, sizeof(count), &written);
    isave->EndChunk();
    for (int i = 0; res == IO_OK && i < count; ++i) {
        isave->BeginChunk(PBLOCK_PARAM_CHUNK);
        res = isave->Write(&Params[i].Index, sizeof(int), &written);
        if (res == IO_OK) res = isave->Write(Params[i].Value, sizeof(Params[i].Value), &written);
        isave->EndChunk();
    }
    return res;
}

IOResult RefAnimPblock::Load(ILoad* iload) {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
        IOResult err = IO_OK;
        switch (iload->CurChunkID()) {
        case REFANIM_BASE_CHUNK:
            err = RefAnim::Load(iload);
            break;
        case PBLOCK_COUNT_CHUNK: {
            // The count is a hint: the entries follow as chunks of their own, so nothing is
            // reserved for it.
            int count = 0;
            err = ReadExactly(iload, &count, sizeof(count));
            if (err == IO_OK && count < 0) err = IO_ERROR;
            break;
        }
        case PBLOCK_PARAM_CHUNK: {
            PblockParam entry;
            if (const IOResult r = ReadExactly(iload, &entry.Index, sizeof(int)); r != IO_OK)
                return r;
            err = ReadExactly(iload, entry.Value, sizeof(entry.Value));
            if (err == IO_OK && entry.Index < 0) err = IO_ERROR;
            if (err == IO_OK) Params.Append(1, &entry);
            break;
        }
        default:
            break;
        }
        const IOResult closed = iload->CloseChunk();
        if (err == IO_OK) err = closed;
        if (err != IO_OK) {
            Params.ZeroCount();
            return err;
        }
    }
    if (res != IO_END) {
        Params.ZeroCount();
        return res;
    }
    return IO_OK;
}

// ---- Diagnostics -------------------------------------------------------------------------------

WStr RefAnimPblock::GetDataText() {
    WStr text = RefAnim::GetDataText();
    text += L"\nOverridden Params: ";
    for (int i = 0; i < Params.Count(); ++i) {
        WStr item;
        item.printf(L"%d,", Params[i].Index);
        text += item;
    }
    return text;
}

void RefAnimPblock::PrintData() {
    the_listener->edit_stream->puts((WStr(L"\n") + GetDataText()).data());
    the_listener->edit_stream->flush();
}

// ---- Undo records ------------------------------------------------------------------------------

PblockParamRestore::PblockParamRestore(RefAnimPblock* record, int position)
    : record_(record), serial_(record->HostSerial()), position_(position) {
    const PblockParam* entry = Entry();
    for (int i = 0; i < 3; ++i) {
        undo_[i] = entry ? entry->Value[i] : 0.0f;
        redo_[i] = undo_[i];
    }
}

PblockParam* PblockParamRestore::Entry() {
    if (!host::IsLive(record_, serial_)) return nullptr;
    Tab<PblockParam>& params = record_->EditParams();
    return position_ >= 0 && position_ < params.Count() ? &params[position_] : nullptr;
}

void PblockParamRestore::Restore(int isUndo) {
    PblockParam* entry = Entry();
    if (!entry) return;
    for (int i = 0; i < 3; ++i) {
        if (isUndo) redo_[i] = entry->Value[i];
        entry->Value[i] = undo_[i];
    }
}

void PblockParamRestore::Redo() {
    if (PblockParam* entry = Entry())
        for (int i = 0; i < 3; ++i)
            entry->Value[i] = redo_[i];
}

ParamArrayRestore::ParamArrayRestore(RefAnimPblock* record)
    : record_(record), serial_(record->HostSerial()), undoCount_(record->GetParams().Count()),
      redoCount_(undoCount_) {}

void ParamArrayRestore::Restore(int isUndo) {
    if (!host::IsLive(record_, serial_)) return;
    Tab<PblockParam>& params = record_->EditParams();
    if (params.Count() <= undoCount_) return;
    if (isUndo) {
        redoCount_ = params.Count();
        cut_.ZeroCount();
        cut_.Append(params.Count() - undoCount_, params.Addr(undoCount_));
    }
    params.SetCount(undoCount_);
}

void ParamArrayRestore::Redo() {
    if (!host::IsLive(record_, serial_)) return;
    Tab<PblockParam>& params = record_->EditParams();
    if (params.Count() != undoCount_) return;
    params.Append(cut_.Count(), cut_.Count() ? cut_.Addr(0) : nullptr);
}

// ---- Class descriptor --------------------------------------------------------------------------

namespace {

class RefAnimPblockClassDesc : public TorvanesClassDesc {
public:
    RefAnimPblockClassDesc()
        : TorvanesClassDesc(L"RefAnimPblock", IDS_CLASS_REFANIMPBLOCK, REFANIM_SUPERCLASS_ID,
                            RefAnimPblock::kClassID) {}
    void* Create(BOOL) override { return new RefAnimPblock(); }
};

} // namespace

ClassDesc2* GetRefAnimPblockDesc() {
    static RefAnimPblockClassDesc theDesc;
    return &theDesc;
}
