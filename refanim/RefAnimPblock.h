#pragma once
// RefAnimPblock: the record of a first-generation parameter block. It watches the block's
// change messages, keeps the current value of every parameter the user changed (in the order
// of their first change) and writes these values into the reloaded block. Parameters that have
// a controller are left to the controller's own record. The record never holds its block for
// real unless something outside the reference system depends on it (LocDep).
//
// Saved data: chunk 0x29 with the base chunks, chunk 0x2a with the entry count (a hint), one
// chunk 0x2b per entry (index, then three floats).

#include "refanim/RefAnim.h"

class IParamBlock;

constexpr USHORT PBLOCK_COUNT_CHUNK = 0x2a;
constexpr USHORT PBLOCK_PARAM_CHUNK = 0x2b;

// One changed parameter: its index in the block and its value (a float, integer or boolean in
// the first float, a colour or point in all three; unused floats 0). Also its saved form.
struct PblockParam {
    int Index = 0;
    float Value[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(PblockParam) == 16);

class RefAnimPblock : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30003, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
    // The block reference is never moved by a transfer.
    BOOL MayTransferReference(int i) override { return FALSE; }
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    // An interactive change of the block: Modified, then the changed parameter's value is
    // captured (with undo). Always answers REF_STOP.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // Writes the captured values into the reloaded block (when Modified), then follows it.
    void Override(Animatable* root) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    // A negative count is a load error; an entry's index that cannot be read ends the load at
    // once, any other failure after its chunk with the entries dropped.
    IOResult Load(ILoad* iload) override;
    WStr GetDataText() override;
    void PrintData() override;

    // The entry's value from the block at time 0 (nothing for an index outside the block).
    static void CaptureParam(PblockParam& entry, IParamBlock* block);
    // The entry's value into the block at time 0 when it differs; a float or integer parameter
    // whose controller has sub-animatables is left alone.
    static void ApplyParam(const PblockParam& entry, IParamBlock* block);

    // The entries, for the record's undo records and for tests.
    const Tab<PblockParam>& GetParams() const { return Params; }
    Tab<PblockParam>& EditParams() { return Params; }

protected:
    Tab<PblockParam> Params;
};

// Undo record of one entry's value. It keeps the record and the entry's position, never a
// pointer into the list, which moves when it grows.
class PblockParamRestore : public RestoreObj {
public:
    PblockParamRestore(RefAnimPblock* record, int position);
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 32; }

private:
    PblockParam* Entry();
    RefAnimPblock* record_;
    std::uint64_t serial_;
    int position_;
    float undo_[3];
    float redo_[3];
};

// Undo record of an appended entry: undo cuts the list back to the count it had and keeps
// copies of the entries it cut off, which redo puts back.
class ParamArrayRestore : public RestoreObj {
public:
    explicit ParamArrayRestore(RefAnimPblock* record);
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 16; }

private:
    RefAnimPblock* record_;
    std::uint64_t serial_;
    int undoCount_;
    int redoCount_;
    Tab<PblockParam> cut_;
};

ClassDesc2* GetRefAnimPblockDesc();
