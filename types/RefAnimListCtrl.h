#pragma once
// RefAnimListCtrl: the record of a list controller. It follows the live list item by item
// (MonitoredCtrls, one entry per item) and records the user's local edits in three tables that
// survive a reload: items of the referenced list that were renamed (RenamedCtrls) or deleted
// (DeletedCtrls), always under their name and position in the referenced list, and controllers
// the user inserted (AddedCtrls, each held as reference 2 + its position). A change of the
// active item is kept as ActiveIndex/ActiveName/ActiveChanged. After a reload Override replays
// renames, deletions (highest position first), insertions and the active item on the reloaded
// list. Records below a moved or renamed item get their paths renumbered or renamed.
//
// References: 0 the list controller, 1 the list's last sub-animatable (its weights), 2 + i the
// controller of AddedCtrls entry i.
//
// Saved data: 0x29 the base chunks; 0x2A ActiveIndex and ActiveChanged; 0x2B ActiveName; 0x2C /
// 0x2D renamed count and entries (nested 0 name, 1 index, 2 newName); 0x2E / 0x2F deleted;
// 0x30 / 0x31 added (0 name, 1 index); 0x32 / 0x33 monitored (three ints each), only for a
// reference kept in the scene. Counts are hints; a negative one is a load error, which empties
// the renamed, deleted and added tables.

#include <cstdint>
#include <vector>

#include "refanim/RefAnim.h"

class Control;
class IListControl;

constexpr USHORT LISTCTRL_ACTIVE_CHUNK = 0x2a;
constexpr USHORT LISTCTRL_ACTIVE_NAME_CHUNK = 0x2b;
constexpr USHORT LISTCTRL_RENAMED_COUNT_CHUNK = 0x2c;
constexpr USHORT LISTCTRL_RENAMED_CHUNK = 0x2d;
constexpr USHORT LISTCTRL_DELETED_COUNT_CHUNK = 0x2e;
constexpr USHORT LISTCTRL_DELETED_CHUNK = 0x2f;
constexpr USHORT LISTCTRL_ADDED_COUNT_CHUNK = 0x30;
constexpr USHORT LISTCTRL_ADDED_CHUNK = 0x31;
constexpr USHORT LISTCTRL_MONITORED_COUNT_CHUNK = 0x32;
constexpr USHORT LISTCTRL_MONITORED_CHUNK = 0x33;

// An item of the referenced list that the user renamed.
struct RenamedCtrl {
    WStr name;     // in the referenced list
    int index = 0; // position in the referenced list
    WStr newName;
};

// An item of the referenced list that the user deleted.
struct DeletedCtrl {
    WStr name;
    int index = 0;
};

// A controller the user inserted. index: -1 at the end; else the referenced position it was
// inserted before (lowered for later deletions of referenced items below it).
struct AddedCtrl {
    WStr name;
    int index = -1;
    ReferenceTarget* ctrl = nullptr; // the storage of the record's reference 2 + position
};

// One item of the live list.
struct MonitoredCtrl {
    WStr name;
    int index = 0;
    Control* ctrl = nullptr; // not a reference
    int addedIndex = -1;     // the item's AddedCtrls entry
    int renamedIndex = -1;   // the item's RenamedCtrls entry
};

// The four tables, as the record and its undo record keep them.
struct ListCtrlTables {
    std::vector<RenamedCtrl> renamed;
    std::vector<DeletedCtrl> deleted;
    std::vector<AddedCtrl> added;
    std::vector<MonitoredCtrl> monitored;
};

class RefAnimListCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30008, 0};

    RefAnimListCtrl() = default;
    ~RefAnimListCtrl() override;

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
    int GetTypeCode() override { return 0x30008; }
    BOOL MayTransferReference(int i) override;
    int NumRefs() override { return 2 + static_cast<int>(Tables.added.size()); }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Override(Animatable* root) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    BOOL CanOverride(int subIndex) override;
    void PrintData() override;
    WStr GetDataText() override;

    // The list interface of a, or null.
    static IListControl* ListOf(Animatable* a);
    void BuildMonitoredItems(IListControl* list);
    void ReadActiveItem(IListControl* list);
    void RecordListChanges();
    void RecordListRenames();
    static BOOL IsPathPrefix(NamePath names, NamePath namePrefix, Tab<int> numbers,
                             Tab<int> numberPrefix);
    // Drops the added controllers, clears ActiveChanged and empties the four tables.
    void ClearItemTables();
    // to takes from's active item and its renamed, deleted and added tables (added controllers
    // through remap when given); the monitored table is not copied.
    static void CopyListData(RefAnimListCtrl* from, RefAnimListCtrl* to, RemapDir* remap);
    // position when the list's item there has exactly that name, else -1.
    static int FindItemByName(IListControl* list, int position, const WStr& name);

    const ListCtrlTables& GetTables() const { return Tables; }
    int GetActiveIndex() const { return ActiveIndex; }
    const WStr& GetActiveName() const { return ActiveName; }
    int GetActiveChanged() const { return ActiveChanged; }
    // The undo record's way back: the tables, with the added controllers' references kept for
    // the controllers that the record holds now (the host's own records undo the others).
    void RestoreTables(const ListCtrlTables& tables);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    IListControl* List() { return ListOf(Anim); }
    void RecordExchange(IListControl* list, int i);
    // The override's steps on the reloaded list: renames, deletions, insertions.
    void ReplayRenames(IListControl* list);
    void ReplayDeletions(IListControl* list);
    void ReplayInsertions(ReferenceTarget* ctrl, IListControl* list);
    // Inserts an added entry at k (appended when k is past the end) with controller c, moves
    // the monitored links behind it and answers its position.
    int InsertAdded(int k, AddedCtrl entry, ReferenceTarget* c);
    void RemoveAdded(int k);
    void RemoveRenamed(int k);
    void Renumber(int first, int lastOld, int dir);
    void RenameBelow(int i, const WStr& oldName, const WStr& newName);
    // This record's position in its owner's record list, with that list; -1 when none.
    int OwnPosition(Tab<RefAnim*>& records);

    ReferenceTarget* LastSubAnimRef = nullptr;
    int ActiveIndex = 0;
    WStr ActiveName;
    int ActiveChanged = 0;
    ListCtrlTables Tables;
};

// Undo record of a structure change: the four tables before the change (and after it, once
// undone).
class ListCtrlRestore : public RestoreObj {
public:
    explicit ListCtrlRestore(RefAnimListCtrl* record);
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override;

private:
    RefAnimListCtrl* record_;
    std::uint64_t serial_;
    ListCtrlTables undo_;
    ListCtrlTables redo_;
};

ClassDesc2* GetRefAnimListCtrlDesc();
