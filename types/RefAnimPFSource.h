#pragma once
// The record of a Particle Flow source or action-list helper of a referenced scene.
//
// One class serves two variants, picked by the constructor: the source variant (type code
// 0x30016) watches its object's action list and the source's set of action lists (its
// connections); the action-list variant (0x30017) only the action list. It keeps the user's
// local changes: actions switched on or off (ToggledActions), actions inserted (AddedActions,
// whose nodes it holds), actions of the file taken out of the list (RemovedActions), action
// lists wired to the source (AddedConnections, held) and action lists unwired from it
// (DeletedConnections), and one MonitoredAction per action of the live list.
//
// The monitored nodes (actions and the source's action lists) are watched, not held: each is
// read only while the host still knows it as the node that was seen (its handle and the host's
// serial), and live nodes are matched against it by these, so a node deleted while the record
// did not look is never read and never taken for a new node at the same address. A node
// deleted from the scene leaves the live lists with a message of its own, which drops it from
// the monitored lists without recording a local change.
//
// References: 0 the tracked object, 1 OwnerNode, then the Action node of every AddedActions
// entry in list order, then every AddedConnections entry: 2 + A + C in all. A reference slot
// follows its list entry.
//
// Chunks: 0x29 the base data; 0x2a IsSource; 0x2b/0x2c toggled actions (count, entries);
// 0x2d/0x2e added actions (sub-chunk 0x0000 Index and Active, 0x0001 Before, read when
// present); 0x2f the count of added connections (their nodes are references);
// 0x30/0x31 deleted connections; 0x34/0x35 the monitored actions, only for a reference kept in
// the scene; 0x36/0x37 removed actions, read when present; 0x38 one per action of the file's list
// as last loaded (sub-chunk 0x0000 its name, 0x0001 its kind and activity), 0x39 one per action
// list of the source's set as last loaded (0x0000 its name, 0x0001 its actions' names), and in
// toggled, removed, added and deleted entries sub-chunk 0x0002 a position in such a list, read
// when present (a
// monitored entry then holds a fourth value, its own). An entry whose position from a file
// cannot be one is skipped with a listener line; the rest loads.
//
// Actions of one name are told apart by the file's list as last loaded: it is paired with the
// reloaded one in order, by name, then by kind and activity; a change to an action that nothing
// tells apart from another of its name is given up, with a listener line.

#include <cstdint>
#include <vector>

#include "refanim/RefAnim.h"

class INode;
class IPFActionList;
class IPFActionListSet;
struct NotifyInfo;

// An entry's FileIndex when its action (or action list) was gone from the file's list as last
// loaded: it is looked for only among those the file added since.
constexpr int kFileIndexGone = -2;

struct ToggledAction {
    WStr Name;          // the action's name (GetActionName)
    int Index = 0;      // its position in the action list
    int Active = 0;     // its activity as last seen
    int FileIndex = -1; // its position in the file's list as last loaded; -1 unknown
};

// An action the user inserted. After a reload it goes before the action of the file that
// followed it in the live list (Before, by name; empty: at the end), whatever the file added
// meanwhile; entries of shots that did not keep that name (Placed 0) go back to their Index.
struct AddedAction {
    int Index = 0;
    int Active = 0;
    INode* Action = nullptr; // held as reference 2 + the entry's position
    WStr Before;
    int Placed = 0;
    int BeforeFile = -1; // the position of Before in the file's list as last loaded; -1 unknown
};

// Who a watched node was when it was seen: its handle and the host's serial.
struct NodeIdentity {
    ULONG Handle = 0;
    std::uint64_t Serial = 0;
    static NodeIdentity Of(INode* node);
    // node while the host still knows it as the node this identity was taken from, else null
    // (node itself is not read then).
    INode* Live(INode* node) const;
    // Whether the live node is the node this identity was taken from.
    bool Matches(INode* node) const;
};

struct MonitoredAction {
    INode* Action = nullptr; // null after a load until re-bound; read only through LiveAction
    int Active = 0;
    AddedAction* Added = nullptr;     // its AddedActions entry, when inserted locally
    ToggledAction* Toggled = nullptr; // its ToggledActions entry, when its activity changed
    NodeIdentity Id;                  // of Action
    int FileIndex = -1; // its position in the file's list as last loaded; -1 for an added one
    // A new entry bound to node.
    static MonitoredAction* New(INode* node, int active, AddedAction* added);
    void Bind(INode* node) {
        Action = node;
        Id = NodeIdentity::Of(node);
    }
    INode* LiveAction() const { return Id.Live(Action); }
};

// An action of the file that the user took out of the list (not by deleting its node).
struct RemovedAction {
    WStr Name;
    int Index = 0;      // its position in the action list when it was removed
    int FileIndex = -1; // its position in the file's list as last loaded; -1 unknown
};

// An action of the file's list as last loaded: its name and the values that tell actions of one
// name apart.
struct FileAction {
    WStr Name;
    Class_ID Kind;
    int Active = 0;
};

struct DeletedConnection {
    WStr Name;
    int Index = 0;      // its position in the action-list set when it was unwired
    int FileIndex = -1; // its position in the file's set as last loaded; -1 unknown
};

// An action list of the file's set as last loaded: its name and, to tell lists of one name
// apart, the names of its actions (each followed by "|"). Node and Id are this session's.
struct FileEvent {
    WStr Name;
    WStr Actions;
    INode* Node = nullptr;
    NodeIdentity Id;
};

// An action list of the source's set as last seen.
struct MonitoredConnection {
    INode* List = nullptr; // read only through LiveList
    NodeIdentity Id;
    INode* LiveList() const { return Id.Live(List); }
};

class RefAnimPFSource : public RefAnim {
public:
    // One identifier for both variants; the type code tells them apart.
    static constexpr Class_ID kClassID{0x30016, 0};
    static constexpr int SourceTypeCode = 0x30016;
    static constexpr int EngineTypeCode = 0x30017;

    enum : USHORT {
        kIsSourceChunk = 0x2a,
        kToggledCountChunk = 0x2b,
        kToggledChunk = 0x2c,
        kAddedCountChunk = 0x2d,
        kAddedChunk = 0x2e,
        kConnectionCountChunk = 0x2f,
        kDeletedCountChunk = 0x30,
        kDeletedChunk = 0x31,
        kMonitoredCountChunk = 0x34,
        kMonitoredChunk = 0x35,
        kRemovedCountChunk = 0x36,
        kRemovedChunk = 0x37,
        kFileActionChunk = 0x38,
        kFileEventChunk = 0x39,
    };
    // Inside a toggled or removed entry's chunk, and an added entry's for its Before: the
    // position in the file's list as last loaded.
    static constexpr USHORT kFileIndexSubChunk = 0x0002;
    // Inside an added entry's chunk: the name of the action of the file it stands before.
    static constexpr USHORT kAddedBeforeSubChunk = 0x0001;

    // sourceFlag > 0: a particle source; otherwise an action-list helper.
    explicit RefAnimPFSource(int sourceFlag);
    ~RefAnimPFSource() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // The tracked object only while handed over, never the owner's own node; the added nodes
    // always.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    // A request for LocDep alone is ignored.
    void SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    int GetTypeCode() override { return IsSource > 0 ? SourceTypeCode : EngineTypeCode; }
    void PrintData() override;
    WStr GetDataText() override;
    WStr GetTypeName() override;

    // The name that identifies an action or action-list node: its node record's name when it
    // has one, else its own.
    virtual WStr GetActionName(INode* node);

    // ---- Monitoring (operation state 0, messages of the tracked object) -----------------------
    // 258: a wired or unwired action list; 562: a node deleted from the scene has left a list
    // (an added one drops its entry, one of the file records nothing: its node record keeps the
    // deletion), or an action was inserted; 0x11332: an inserted or removed action (the removal
    // of an action of the file is recorded); 0x11347: an activity change. While the host undoes
    // or redoes, only the monitored set is rebuilt. The generic change message marks nothing.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    virtual void UpdateToggledActions();
    // recordRemoval: a removed action of the file becomes a RemovedAction.
    virtual void UpdateActionList(bool recordRemoval = true);
    // noDelete 1: an action list that came with the reference and is gone is not recorded.
    virtual void UpdateConnections(int noDelete);
    virtual void RebuildConnectionList(IPFActionListSet* set);
    virtual void RebuildConnectionList();
    // After a scene file was opened or merged: the loaded monitoring entries take the live
    // nodes again (callback of notifications 10 and 267, parameter the record).
    static void RebindAfterOpen(void* param, NotifyInfo* info);

    // Starts monitoring a new object (its list, and for a source its set), then takes it.
    RefResult SetAnim(Animatable* a) override;
    // One monitored entry per action of the list, in order; an action that a record holds as
    // added, or that another source's or action-list helper's block in the scene holds, is
    // taken out of this list instead.
    static void BuildMonitoredActions(RefAnimPFSource* record, IPFActionList* list,
                                      Animatable* excluded);
    static bool IsActionUsedElsewhere(RefAnimPFSource* record, INode* node, Animatable* excluded);

    // ---- After a reload --------------------------------------------------------------------
    // A Modified record takes the reloaded object (without monitoring it yet) and asks for
    // AfterOverride; any other changes nothing.
    void Override(Animatable* root) override;
    // Applies the recorded changes to the reloaded lists: removed actions found again by name
    // taken out, added actions again at their places (in ascending Index, each before the
    // action of the file that followed it, or at the end; an entry whose node is gone is
    // skipped), toggled actions found again by name (the monitoring takes the activity
    // applied), and for a source the unwired and wired action lists.
    void AfterOverride() override;
    // After an Overwrite wrote the list as it is: the added actions and wired action lists are
    // the file's own now (the user's nodes of AppendLocalNodes get node records, so that a reload
    // replaces them with the file's copies), and the removed actions and unwired lists are no
    // longer in the file; the toggles are values and stay.
    void AdoptWrittenState() override;
    // The position of the entry named name nearest to hint (the later one at equal distance);
    // the last one of that name when hint is outside the list; -1 when none.
    static int FindActionByName(RefAnimPFSource* record, IPFActionList* list, int hint,
                                const WStr& name);
    static int FindActionByName(RefAnimPFSource* record, IPFActionListSet* set, int hint,
                                const WStr& name);

    // Deep copies for the restore objects: links follow by position; references stay as they
    // are (the slots follow the Action fields of the new added entries).
    static void CopyActionsTo(RefAnimPFSource* record, Tab<ToggledAction*>& toggled,
                              Tab<AddedAction*>& added, Tab<MonitoredAction*>& monitored,
                              Tab<RemovedAction*>& removed);
    static void AssignActions(RefAnimPFSource* record, const Tab<ToggledAction*>& toggled,
                              const Tab<AddedAction*>& added,
                              const Tab<MonitoredAction*>& monitored,
                              const Tab<RemovedAction*>& removed);
    static void CopyDeletedConnectionsTo(RefAnimPFSource* record, Tab<DeletedConnection*>& list);
    static void AssignDeletedConnections(RefAnimPFSource* record,
                                         const Tab<DeletedConnection*>& list);

    // ---- Unload, save, duplicate and dismiss -------------------------------------------------
    // A record with added actions, or with an action whose node record has local dependents,
    // keeps its root as OwnerNode, takes a source node out of a Particle Flow parent helper and,
    // during a duplicate, hands its objects over: the root holds an EmptyBaseObject and every
    // action node a RefHolder keeping its object, until ResetStoredData gives them back (with
    // the link to the parent helper). Before a save the collapsed state, and the link to a
    // parent helper that the collect took away, are put back once the save has ended.
    void Collect(Animatable* root) override;
    void ResetStoredData() override;
    // Callbacks with the record as parameter: notification 14 (once), notification 68 (the
    // handed-over node goes away).
    static void RefreshAfterSave(void* param, NotifyInfo* info);
    static void ForgetHandedOverNode(void* param, NotifyInfo* info);
    // The copy holds the same added action and connection nodes and starts without monitoring;
    // with added actions it gives the cloned action nodes their objects back at notification 135.
    RefTargetHandle Clone(RemapDir& remap) override;
    static void RestoreClonedActionObjects(void* param, NotifyInfo* info);
    // Adds the user's own nodes that the record's lists hold to the table once, so that they
    // share the fate of the reference's nodes (cloned by a duplicate, deleted by a dismiss or a
    // reset of the record).
    void OnHelperEvent(Tab<INode*>& nodes) override;
    // Those nodes: every added action, every wired action list, and the actions of the tracked
    // list and of those lists that are no nodes of a reference, with the lists such a test is
    // wired to and theirs.
    void AppendLocalNodes(Tab<INode*>& nodes);
    // The user's own actions of an action list's node (no nodes of a reference), with the lists
    // such a test is wired to that are no nodes of a reference either, and their actions.
    static void AppendLocalActions(INode* list, Tab<INode*>& nodes);

    // ---- Read access for tests and the restore objects
    int GetIsSource() const { return IsSource; }
    const Tab<ToggledAction*>& GetToggledActions() const { return ToggledActions; }
    const Tab<AddedAction*>& GetAddedActions() const { return AddedActions; }
    const Tab<MonitoredAction*>& GetMonitoredActions() const { return MonitoredActions; }
    const std::vector<FileAction>& GetFileActions() const { return FileActions; }
    const Tab<RemovedAction*>& GetRemovedActions() const { return RemovedActions; }
    const Tab<INode*>& GetAddedConnections() const { return AddedConnections; }
    const Tab<DeletedConnection*>& GetDeletedConnections() const { return DeletedConnections; }
    const Tab<MonitoredConnection>& GetMonitoredConnections() const { return MonitoredConnections; }
    int GetHandedOver() const { return HandedOver; }
    INode* GetHandedOverNode() const { return HandedOverNode; }
    INode* GetOwnerNodeRef() const { return OwnerNode; }

protected:
    void SetReference(int i, RefTargetHandle target) override;
    // Frees the entries of the owned lists and empties the six saved lists.
    void ClearLists();

    int HandedOver = 0;
    int IsSource;
    INode* HandedOverNode = nullptr;
    INode* OwnerNode = nullptr;
    Tab<ToggledAction*> ToggledActions;
    Tab<AddedAction*> AddedActions;
    Tab<MonitoredAction*> MonitoredActions;
    Tab<RemovedAction*> RemovedActions;
    Tab<INode*> AddedConnections;
    Tab<DeletedConnection*> DeletedConnections;
    Tab<MonitoredConnection> MonitoredConnections;
    // The file's action list as last loaded (saved; empty in shots of earlier versions, whose
    // entries are found by name near their place).
    std::vector<FileAction> FileActions;
    // The file's set of action lists as last loaded, for a source (saved likewise).
    std::vector<FileEvent> FileEvents;
    // The Particle Flow parent helper that the collect of a save or a duplicate took the source
    // node from, to link it there again once the save or the duplicate has ended.
    INode* DetachedParent = nullptr;
    NodeIdentity DetachedParentId;
    INode* DetachedSource = nullptr;
    NodeIdentity DetachedSourceId;

private:
    IOResult LoadChunks(ILoad* iload);
    // Drops added entries whose position from a file cannot be one, each with a listener line.
    void DropUnplacedAddedActions();
    // Drops the empty entries of AddedConnections (unwired local lists, and slots that a file's
    // count gave but no reference filled) in one pass.
    void DropEmptyConnections();
    IPFActionList* ActionListOf();
    IPFActionListSet* ActionListSetOf();
    void MarkModifiedOnce();
    // Every later monitored action's links take its position from `from` on.
    void RenumberFrom(int from);
    // Every added entry of the live list takes the action of the file that follows it there
    // (the end when none does); entries before an action not seen yet keep theirs.
    void PlaceAddedActions();
    // Where an added entry goes in the reloaded monitored list: before the action of the file
    // named Before (nearest its Index), at the end without one, or at Index when not Placed.
    int PlaceOf(const AddedAction& entry);
    // Drops the monitored action at i with its toggled and added entries (and the added one's
    // reference slot), and renumbers the later ones.
    void DropMonitored(int i);
    // The monitored actions as built from a list that is the file's are the file's list: each
    // takes its position in it.
    void TakeFileActions();
    // A source's set as it is now is the file's.
    void TakeFileEvents(IPFActionListSet* set);
    // The position in the file's set as last loaded of the live action list node; -1.
    int FileEventOf(INode* node) const;
    // The position in MonitoredActions of the action at position f of the file's list; -1.
    int MonitoredOfFile(int f) const;
    // Tells the user that a change recorded for the action (or, with event, the action list)
    // named name could not be placed.
    void ReportUnplacedAction(const WStr& name, bool event = false);
    // Drops the monitored actions whose nodes were deleted while the record did not look
    // (nothing of it is a local change).
    void DropDeletedActions();
    void UnregisterRebind();
    bool HasActionWithLocalDependents();
    // Takes a source node out of a Particle Flow parent helper (remembered during a save or a
    // duplicate).
    void LeaveParticleFlowParent(INode* node);
    // The duplicate's hand-over: node holds an EmptyBaseObject, every action node a RefHolder.
    void HandOver(INode* node);
    // Links the source node to the parent helper a collect took it from, while both are there
    // and the node has no other parent meanwhile.
    void RelinkParent();
    // Every present action node of the tracked list that holds a RefHolder of a helper object
    // gets that object back.
    void ReturnHeldActionObjects();
    void UnregisterCollectCallbacks();
};

ClassDesc2* GetRefAnimPFSourceDesc();
