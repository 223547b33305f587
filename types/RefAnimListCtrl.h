#pragma once
// RefAnimListCtrl: the record of a list controller. It follows the live list item by item
// (MonitoredCtrls, one entry per item) and records the user's local edits in three tables that
// survive a reload: items of the referenced list that were renamed (RenamedCtrls) or deleted
// (DeletedCtrls), always under their name and position in the referenced list, and controllers
// the user inserted (AddedCtrls, in the order of the live list, each held as reference 2 + its
// position and placed before the referenced item it stood before). The active item the user
// chose is kept by identity: a referenced item by its name and position in the referenced list,
// an inserted one by its entry. The weights the user gave items are kept by the same identity: a
// referenced item's in WeightedCtrls, an inserted one's in its AddedCtrls entry. Every recorded
// edit (structure, rename, active item, weight) is undoable.
//
// The names of the referenced list as the record last took them from the file (FileNames), and
// a digest of each item's values then (FileValues: its controller's kind, its keys and its
// weight), tell the items apart after the file changed, items of one name too: after a reload
// Override finds every recorded item in the reloaded list (ListItemMatch: by name and order, a
// renamed or moved item too), replays renames, deletions, insertions, the active item and the
// weights (the user's changes to one of several items of a name that the file renamed are
// given up, with a listener line), and re-bases the tables on the reloaded list. The record of the
// list's weights block keeps weights by position only: the list record writes the weights last,
// once every record of the load is done, each item's own or the file's
// (RefAnimListCtrlWeights.cpp). After an Overwrite the written list is the file's:
// AdoptWrittenState empties the tables. Records below a moved or renamed item get their paths
// renumbered or renamed.
//
// References: 0 the list controller, 1 the list's last sub-animatable (its weights), 2 + i the
// controller of AddedCtrls entry i.
//
// Saved data: 0x29 the base chunks; 0x2A ActiveIndex and ActiveChanged; 0x2B ActiveName; 0x2C /
// 0x2D renamed count and entries (nested 0 name, 1 index, 2 newName); 0x2E / 0x2F deleted;
// 0x30 / 0x31 added (0 name, 1 index, 2 the name of the item it goes before); 0x32 / 0x33
// monitored (three ints each), only for a reference kept in the scene; 0x34 the active item's
// identity (0 name, 1 index, 2 added entry); 0x35 the file's names (one chunk 0 each); 0x36 the
// weights: chunk 0 per referenced item (0 name, 1 index, 2 weight), chunk 1 per inserted item
// with a weight (0 its entry, 1 weight). Shots written before 0x34, 0x35 and the added entries'
// names load as they were: their entries are searched by name and their insertions placed by
// position, and the next reload re-bases them. Shots written before 0x36 kept weights by
// position in the weights block's record; the first reload takes them over by item.
// Counts are hints; a damaged entry, count or index is skipped or set aside with a listener line
// and the rest loads.

#include <cstdint>
#include <vector>

#include "refanim/RefAnim.h"

class Control;
class IListControl;
class ListItemMatch;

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
constexpr USHORT LISTCTRL_ACTIVE_ITEM_CHUNK = 0x34;
constexpr USHORT LISTCTRL_FILE_NAMES_CHUNK = 0x35;
constexpr USHORT LISTCTRL_WEIGHTS_CHUNK = 0x36;
constexpr USHORT LISTCTRL_FILE_VALUES_CHUNK = 0x37;

// An item of the referenced list that the user renamed.
struct RenamedCtrl {
    WStr name;     // in the referenced list
    int index = 0; // position in the referenced list
    WStr newName;
};

// An item of the referenced list whose weight the user changed.
struct WeightedCtrl {
    WStr name;     // in the referenced list
    int index = 0; // position in the referenced list
    float weight = 0.0f;
};

// An item of the referenced list that the user deleted.
struct DeletedCtrl {
    WStr name;
    int index = 0;
};

// A controller the user inserted. It goes directly before the referenced item (before, at
// index in the referenced list) that follows it in the live list; index -1: at the end.
// Entries of shots that did not keep that name (placed) carry a position only.
struct AddedCtrl {
    WStr name;
    int index = -1;
    ReferenceTarget* ctrl = nullptr; // the storage of the record's reference 2 + position
    WStr before;
    bool placed = true;    // false: index is a position in the list after the deletions
    bool weighted = false; // the user gave the item a weight of its own
    float weight = 0.0f;
};

// One item of the live list.
struct MonitoredCtrl {
    WStr name;
    int index = 0;
    Control* ctrl = nullptr; // not a reference
    int addedIndex = -1;     // the item's AddedCtrls entry
    int renamedIndex = -1;   // the item's RenamedCtrls entry
    float weight = 0.0f;     // as last seen
    bool weightSeen = false; // false: not read yet (an entry read from a file)
};

// The active item. index and name: where and what it is in the live list. changed: the user
// chose it. Its identity: an inserted item's AddedCtrls entry (added), else its name and
// position in the referenced list (fileName, fileIndex; -1 when unknown, as in older shots).
struct ListActiveItem {
    int index = 0;
    WStr name;
    int changed = 0;
    int added = -1;
    WStr fileName;
    int fileIndex = -1;
};

// The tables and the active item, as the record and its undo record keep them.
struct ListCtrlTables {
    std::vector<RenamedCtrl> renamed;
    std::vector<WeightedCtrl> weighted;
    std::vector<DeletedCtrl> deleted;
    std::vector<AddedCtrl> added;
    std::vector<MonitoredCtrl> monitored;
    ListActiveItem active;
};

class ListCtrlRestore;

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
    // The written list is the file's: no entry is replayed any more.
    void AdoptWrittenState() override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    BOOL CanOverride(int subIndex) override;
    // Every item gets its recorded weight, or the file's back where the record of the weights
    // block wrote one by position; a shot that kept the weights by position hands them over to
    // the items first.
    void AfterOverride() override;
    void PrintData() override;
    WStr GetDataText() override;

    // The list interface of a, or null.
    static IListControl* ListOf(Animatable* a);
    // The names of the list's items, in order.
    static std::vector<WStr> NamesOf(IListControl* list);
    // A digest of each item's values (controller kind, keys, weight), in order; ctrl is the
    // list controller.
    static std::vector<std::uint64_t> ValuesOf(Animatable* ctrl, IListControl* list);
    void BuildMonitoredItems(IListControl* list);
    // The active item as the live list has it now (its identity from the monitored table);
    // whether the user chose it is left alone.
    void ReadActiveItem(IListControl* list);
    void RecordListChanges();
    void RecordListRenames();
    static BOOL IsPathPrefix(NamePath names, NamePath namePrefix, Tab<int> numbers,
                             Tab<int> numberPrefix);
    // Drops the added controllers, clears the active item's change and empties the tables.
    void ClearItemTables();
    // to takes from's active item, file names and its renamed, deleted and added tables (added
    // controllers through remap when given); the monitored table is not copied.
    static void CopyListData(RefAnimListCtrl* from, RefAnimListCtrl* to, RemapDir* remap);

    const ListCtrlTables& GetTables() const { return Tables; }
    const std::vector<WStr>& GetFileNames() const { return FileNames; }
    const std::vector<std::uint64_t>& GetFileValues() const { return FileValues; }
    bool KeepsWeightsByItem() const { return WeightsByItem; }
    int GetActiveIndex() const { return Tables.active.index; }
    const WStr& GetActiveName() const { return Tables.active.name; }
    int GetActiveChanged() const { return Tables.active.changed; }
    // The undo record's way back: the tables, with the added controllers' references kept for
    // the controllers that the record holds now (the host's own records undo the others).
    void RestoreTables(const ListCtrlTables& tables);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    IListControl* List() { return ListOf(Anim); }
    // Reference 1 becomes target's last sub-animatable (its weights).
    void FollowLastSubAnim(Animatable* target);
    // One entry chunk of Load (an unknown id is skipped).
    IOResult LoadEntry(ILoad* iload, USHORT id);
    // The open weights chunk; a damaged entry is skipped with a listener line.
    IOResult LoadWeights(ILoad* iload);
    void RecordExchange(IListControl* list, int i);
    void RecordActiveItem(IListControl* list);
    // The name in the referenced list of the item of monitored entry e.
    WStr FileNameOf(const MonitoredCtrl& e) const;
    // a goes before the first referenced item of the live list from monitored position from on
    // (at the end when there is none).
    void PlaceBefore(AddedCtrl& a, int from) const;
    // The override's replay on the reloaded list (RefAnimListCtrlReplay.cpp).
    void Replay(ReferenceTarget* ctrl, IListControl* list);
    // AddedCtrls in the order of the live list, each placed before the referenced item that
    // follows it; entries without an item stay behind them.
    void RebaseAddedOnLiveList();
    // Inserts an added entry at k (appended when k is past the end) with controller c, moves
    // the monitored links behind it and answers its position.
    int InsertAdded(int k, AddedCtrl entry, ReferenceTarget* c);
    void RemoveAdded(int k);
    void RemoveRenamed(int k);
    void Renumber(int first, int lastOld, int dir);
    void RenameBelow(int i, const WStr& oldName, const WStr& newName, ListCtrlRestore* restore);
    // This record's position in its owner's record list, with that list; -1 when none.
    int OwnPosition(Tab<RefAnim*>& records);

    // ---- Weights (RefAnimListCtrlWeights.cpp)
    // The weight of item i of list, or false when the list has no weights block.
    static bool ReadWeight(Animatable* list, int i, float& weight);
    // Every monitored entry takes the weight of its item of list as seen.
    void SeeWeights(Animatable* list);
    // After a change of the weights block: the items whose weight differs from the one seen
    // get it recorded by identity (undoable). Nothing while the monitored table and the live
    // list disagree (the structure edit that goes with it is recorded on its own).
    void RecordWeights();
    // The file item of monitored entry e takes weight, or loses its entry (keep false).
    void SetFileItemWeight(const MonitoredCtrl& e, bool keep, float weight);
    // After a replay on list (monitored describes it): the weights entries take their item's
    // name and position in reloaded (entries whose item the file no longer has are dropped,
    // those not found otherwise stay for the next reload; the names of those that nothing told
    // apart go to alike, those of an item of one name the file renamed are dropped and their
    // names go to renamedInFile); the file's weights are seen, and AfterOverride writes the
    // weights.
    void RebaseWeights(Animatable* list, const ListItemMatch& match,
                       const std::vector<WStr>& reloaded, std::vector<WStr>& alike,
                       std::vector<WStr>& renamedInFile);
    // The recorded weight of the item of monitored entry e, if any.
    const float* RecordedWeight(const MonitoredCtrl& e) const;

    ReferenceTarget* LastSubAnimRef = nullptr;
    ListCtrlTables Tables;
    std::vector<WStr> FileNames;
    // Parallel to FileNames; empty when unknown (shots written before it was kept).
    std::vector<std::uint64_t> FileValues;
    // False for a record read from a shot that kept the weights by position, until the first
    // reload took them over.
    bool WeightsByItem = true;
    // From a replay to the AfterOverride of its load.
    bool WeightsPending = false;
};

// Undo record of a recorded edit: the tables and the active item before the edit (and after
// it, once undone), and the paths a rename moved.
class ListCtrlRestore : public RestoreObj {
public:
    explicit ListCtrlRestore(RefAnimListCtrl* record);
    // The rename moved the name at level of anim's path from from to to.
    void AddMovedPath(RefAnim* anim, int level, const WStr& from, const WStr& to);
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override;

private:
    struct MovedPath {
        RefAnim* anim;
        std::uint64_t serial;
        int level;
        WStr from;
        WStr to;
    };
    void MovePaths(bool back);

    RefAnimListCtrl* record_;
    std::uint64_t serial_;
    ListCtrlTables undo_;
    ListCtrlTables redo_;
    std::vector<MovedPath> paths_;
};

ClassDesc2* GetRefAnimListCtrlDesc();
