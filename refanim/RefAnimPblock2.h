#pragma once
// RefAnimPblock2: the record of a second-generation parameter block. It keeps one value item
// per changed parameter item (Params), one table-size item per resized table (Tabs), and
// snapshots of the block's table counts and reference-valued parameters, so that a changed
// reference gets records of its own under the path extended by the parameter. After a reload
// it resizes the tables, then writes the values back, optionally as one undo step.
//
// The type code follows how a table resize is treated (TabResizeOverride: 0 the record gives
// its place to a record of the block's parent, 1 the table's size and all its items are
// recorded, 2 only the snapshot follows) and whether the values are written back as one step.
//
// References: 0 the block, 1 the block's owner, kept while the record has the LocDep bit.
// Saved data: chunk 0x29 with the base chunks, 0x2a Params, 0x2b Tabs (each a list of items,
// see SaveParamList), 0x2c TabResizeOverride (1 byte), 0x2d UndoAsOneStep (4 bytes).

#include <cstdint>
#include <vector>

#include "refanim/Pblock2Param.h"
#include "refanim/RefAnim.h"

class IParamBlock2;

constexpr USHORT PBLOCK2_PARAMS_CHUNK = 0x2a;
constexpr USHORT PBLOCK2_TABS_CHUNK = 0x2b;
constexpr USHORT PBLOCK2_RESIZE_CHUNK = 0x2c;
constexpr USHORT PBLOCK2_ONESTEP_CHUNK = 0x2d;
// Chunks of a saved item list: the count, then per item its kind and its own chunks.
constexpr USHORT PB2LIST_COUNT_CHUNK = 0;
constexpr USHORT PB2LIST_KIND_CHUNK = 1;
constexpr USHORT PB2LIST_ITEM_CHUNK = 2;

// The type code the classifier gives a second-generation block under parent: 0x230029 under a
// custom attribute, 0x23002a under the position and rotation constraint controllers, else
// 0x230004.
int GetPblock2Kind(Animatable* parent);

class RefAnimPblock2 : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30004, 0};
    using ParamList = std::vector<Pblock2Param*>;

    // tabResizeOverride 0, 1 or 2; undoAsOneStep 0 or 1. The descriptor builds (0, 0).
    explicit RefAnimPblock2(BYTE tabResizeOverride = 0, int undoAsOneStep = 0);
    // Drops the references, deletes the items and snapshots.
    ~RefAnimPblock2() override;

    Class_ID ClassID() override { return kClassID; }
    // 0x230029 and 0x23002a for the resize modes 1 and 2; for mode 0, 0x30036 when writing
    // back as one undo step, else 0x230004 (also for any other mode).
    int GetTypeCode() override;
    WStr GetTypeName() override;

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    BOOL MayTransferReference(int i) override { return FALSE; }
    // The block never counts; the owner only with the LocDep bit.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    // An interactive change of a block item records it (Params), a table resize as the mode
    // says, a changed reference records its new target under the parameter's path. During
    // the system's operations only the snapshots follow. Always answers REF_STOP.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // The base collect; then, with LocDep, keeps the block's owner; then compares the
    // owner-held references (which send no change message) with their snapshots.
    void Collect(Animatable* root) override;
    // Resizes the tables, then writes the values into the reloaded block (when Modified; as
    // one undo step "Override" when asked), then follows it.
    void Override(Animatable* root) override;
    // Moves the references others hold on the old block onto the new one (LocDep only),
    // except the old block's owner's, and keeps the new block's owner in place of the old.
    void OverrideLocDep(Animatable* a) override;
    // A copy with the paths, state, modes and items; with LocDep also the cloned owner and
    // block.
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    // Any failure ends the load with its result and drops Params.
    IOResult Load(ILoad* iload) override;
    WStr GetDataText() override;
    void PrintData() override;

    // ---- Record operations -------------------------------------------------------------------
    // Takes the table counts of every parameter and, when the block has an owner, the
    // reference values of the reference-valued parameters.
    void SnapshotRefTabs(IParamBlock2* block);
    // Table count and reference snapshot of parameter index k brought up to date.
    void SyncTabSnapshot(IParamBlock2* block, ParamID id, int k);
    // The item (id, tabIndex) re-reads its value, or is made and appended (with undo).
    void RecordParamChange(ParamID id, int tabIndex);
    // A table of parameter index k changed its size; answers 1 when the change is dealt with.
    int RecordTabResize(IParamBlock2* block, ParamID id, int k, int baseType);
    // Records for the reference value of (id, tabIndex) under the extended path.
    void RecordRefTabChange(ParamID id, int tabIndex);
    static IOResult SaveParamList(ISave* isave, const ParamList& list);
    // Appends the saved items to list. The count is a hint: a negative one is an error and no
    // more is reserved than the chunk's bytes can hold.
    static IOResult LoadParamList(ILoad* iload, ParamList& list);

    // ---- Access ------------------------------------------------------------------------------
    IParamBlock2* GetBlock();
    ReferenceTarget* GetOwnerRef() { return OwnerRef; }
    const ParamList& GetParams() const { return Params; }
    const ParamList& GetTabs() const { return Tabs; }
    // For the record's undo record: the list it names (0 Params, 1 Tabs).
    ParamList& EditList(int which) { return which == 0 ? Params : Tabs; }
    const Tab<int>& GetTabCounts() const { return TabCounts; }
    BYTE GetTabResizeOverride() const { return TabResizeOverride; }
    int GetUndoAsOneStep() const { return UndoAsOneStep; }
    int GetHasOwnerRefs() const { return HasOwnerRefs; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

    // A reference value as snapshotted: compared by object, also after the target is gone.
    struct RefValue {
        ReferenceTarget* target = nullptr;
        std::uint64_t serial = 0;
        bool operator==(const RefValue& o) const {
            return target == o.target && serial == o.serial;
        }
    };
    using RefSnapshot = std::vector<RefValue>;
    static RefValue ValueOf(ReferenceTarget* target);
    static RefValue CurrentRef(IParamBlock2* block, ParamID id, int tabIndex);

    void ClearSnapshots();
    RefSnapshot* SnapshotOf(int k);
    void SetModifiedWithUndo();
    void AppendItem(int which, Pblock2Param* item);
    // Item position of list which re-reads its value; undoable while holding.
    void ReReadItem(int which, int position, IParamBlock2* block);
    // One past the highest item index the record holds for the table that size names: its own
    // items of that table and, for a table of references, the records its owner keeps for them.
    int HeldTableItems(const TabParam& size);
    // A table grew from `from` to `to` items: the recorded items of that range, which a shrink
    // cut off earlier, re-read the values the table has now.
    void ReReadRegrownItems(IParamBlock2* block, ParamID id, int from, int to);
    static void DeleteItems(ParamList& list);

    ParamList Params;
    ParamList Tabs;
    Tab<int> TabCounts;
    // Per parameter index: a snapshot for reference-valued parameters, null for the others;
    // empty when the block has none.
    std::vector<RefSnapshot*> RefSnapshots;
    int HasOwnerRefs = 0;
    BYTE TabResizeOverride;
    int UndoAsOneStep;
    ReferenceTarget* OwnerRef = nullptr;
};

// Undo record of an item added to Params or Tabs: the list's items before and after. An added
// item that is undone when the record is discarded was never kept: it is deleted then.
class Param2ArrayRestore : public RestoreObj {
public:
    // which: 0 Params, 1 Tabs. Made before item is appended (added) or removed.
    Param2ArrayRestore(RefAnimPblock2* record, int which, Pblock2Param* item, bool added);
    ~Param2ArrayRestore() override;
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 56; }

private:
    RefAnimPblock2::ParamList* List();
    RefAnimPblock2* record_;
    std::uint64_t serial_;
    int which_;
    RefAnimPblock2::ParamList undoItems_;
    RefAnimPblock2::ParamList redoItems_;
    Pblock2Param* item_;
    bool added_;
    bool undone_ = false;
};

// Undo record of a recorded item's value, re-read from the block. It keeps the record, the list
// and the item's position (checked against the item), and copies of the item's data before and
// after, so that undo restores the value also for a table item the table no longer has.
class Param2ValueRestore : public RestoreObj {
public:
    // Made before the item at position of list which re-reads its value.
    Param2ValueRestore(RefAnimPblock2* record, int which, int position);
    ~Param2ValueRestore() override;
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 40; }

private:
    Pblock2Param* Item();
    RefAnimPblock2* record_;
    std::uint64_t serial_;
    int which_;
    int position_;
    Pblock2Param* item_;
    Pblock2Param* before_;
    Pblock2Param* after_ = nullptr;
};

ClassDesc2* GetRefAnimPblock2Desc();
