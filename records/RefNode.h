#pragma once
// RefNode: the record of one node that a reference merged into the scene. Besides what every
// RefBase does, it stores the node-level state that the user may change locally, with one bit
// of OverriddenFlags per kind of change (name, material, parent and children, grouping, layer,
// object offset, skin pose, wire colour, hidden and frozen state, display, render, user and
// bone properties, transform locks, light and effect exclusion lists, named selection sets, the
// object with local dependents, the modifier stack), and re-applies it after a reload.
//
// References: RefBase's (B = 1 + the RefAnims count) come first; then, with k = index - B:
// 0 OverriddenMaterial (a reference only while OvrMaterial is set: null, and a set ignored,
// otherwise), 1 Parent, 2.. the Children, then Layer, the world-space and object-space modifier
// entries, the excluding lights, LocDepObject and the excluding effects.
//
// While OvrMaterial is clear, OverriddenMaterial is a plain value that may outlive its
// material: it is only ever compared by the material's animatable handle, never dereferenced.

#include <cstdint>
#include <vector>

#include "core/sequencepair.h"
#include "records/RefBase.h"
#include "records/RefModifier.h"
#include "records/recordblocks.h"
#include "sdk/geom.h"
#include "sdk/rotationvalue.h"
#include "sdk/tab.h"

class IDerivedObject;
class INode;
class LightObject;
class ModChangeRestore;
class ModContext;
class Object;
struct ReleasePlan;
class Mtl;

// OverriddenFlags bits.
constexpr DWORD OvrLocalDependents = 0x1;
constexpr DWORD OvrName = 0x2;
constexpr DWORD OvrNameNoPrefix = 0x4;
constexpr DWORD OvrMaterial = 0x8;
constexpr DWORD OvrModStackTracked = 0x10;
constexpr DWORD OvrOSStackWhole = 0x20;
constexpr DWORD OvrParent = 0x40;
constexpr DWORD OvrChildren = 0x80;
constexpr DWORD OvrGrouping = 0x100;
constexpr DWORD OvrLayer = 0x200;
constexpr DWORD OvrObjOffset = 0x400;
constexpr DWORD OvrSkinPose = 0x800;
constexpr DWORD OvrWireColor = 0x1000;
constexpr DWORD OvrHidden = 0x2000;
constexpr DWORD OvrFrozen = 0x4000;
constexpr DWORD OvrDisplayProps = 0x8000;
constexpr DWORD OvrRenderProps = 0x10000;
constexpr DWORD OvrUserProps = 0x20000;
constexpr DWORD OvrBoneProps = 0x40000;
constexpr DWORD OvrOSModsReleased = 0x80000;
constexpr DWORD OvrTMLocks = 0x100000;
constexpr DWORD OvrExclList = 0x200000;
constexpr DWORD OvrObjLocDep = 0x400000;
constexpr DWORD OvrSelectionSets = 0x800000;
constexpr DWORD OvrExclListMisc = 0x1000000;

// The skin-pose rotation as the node's skin-pose interface gives it: four floats and the
// representation word, the 20-byte image of a RotationValue.
struct SkinPoseRotation {
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t word = 0;
};
static_assert(sizeof(SkinPoseRotation) == sizeof(RotationValue));

// The script mixin "RefNode".
class RefNodeInterface : public FPMixinInterface {
public:
    static constexpr Interface_ID kID{0x9663dfa6, 0x4f273884};
    enum FunctionIDs : FunctionID { kNumRefAnims = 0, kGetRefAnim, kGetName, kSetName };

    // The merged name.
    virtual WStr GetName() = 0;
    // Sets the merged name; renames the node (with the reference's prefix) unless its name
    // is overridden locally. Not the record's SetName(prefix), which applies a prefix.
    virtual void SetName(const wchar_t* name) = 0;
};

// The mark that a modifier reset leaves on an object of a node's pipeline: the operation
// counter of the reset, so that the other nodes sharing the object are reset only once in it.
class ModsResetFlag : public AnimProperty {
public:
    static constexpr DWORD kID = 0x8663dff4;
    explicit ModsResetFlag(int stamp);
    DWORD ID() override;
    int Stamp = 0;
};

class RefNode : public RefBase, public RefNodeInterface {
public:
    // From recordblocks: a load frees and makes hundreds of records.
    static void* operator new(std::size_t size) { return recordblocks::Take(size); }
    static void operator delete(void* block, std::size_t size) { recordblocks::Give(block, size); }

    // Saved data, in write order (beyond the stamp and the RefAnims count).
    enum Chunk : USHORT {
        kNodeLoadedChunk = 0x0007,
        kNodeNameChunk = 0x0008,
        kFlagsChunk = 0x000A,
        kLocalNameChunk = 0x000B,
        kChildrenChunk = 0x000C,
        kGroupChunk = 0x000D,
        kObjOffsetChunk = 0x000E,
        kSkinPoseChunk = 0x000F,
        kWireColorChunk = 0x0010,
        kDisplayChunk = 0x0011,
        kRenderChunk = 0x0012,
        kUserPropsChunk = 0x0013,
        kBoneChunk = 0x0014,
        kWSModsChunk = 0x0015,
        kOSModsChunk = 0x0016,
        kWSModChunk = 0x0017,
        kOSModChunk = 0x0018,
        kWSModEmptyChunk = 0x0019,
        kOSModEmptyChunk = 0x001A,
        kDeletedModsChunk = 0x001C,
        kDeletedModChunk = 0x001D,
        kRenamedModsChunk = 0x001E,
        kRenamedModChunk = 0x001F,
        kToggledModsChunk = 0x0020,
        kToggledModChunk = 0x0021,
        kModCountsChunk = 0x0024,
        kTMLocksChunk = 0x0028,
        kExclLightsChunk = 0x0029,
        kObjectCategoryChunk = 0x002A,
        kSelectionSetsChunk = 0x002B,
        kExclEffectsChunk = 0x002C,
        // The node's ordinal among the merged nodes of its name; files of older versions lack it.
        kNodeOrdinalChunk = 0x0030,
        // HeldAtWorldPlace, written only when it is not 0: without it what waits at the root
        // for its parent holds its place relative to that parent.
        kHeldAtWorldPlaceChunk = 0x0031,
        // WorldAtCollect, written only for a node with a recorded parent; ChildWorldsAtCollect
        // (a count, then the places), only for recorded children.
        kWorldAtCollectChunk = 0x0032,
        kChildWorldsChunk = 0x0033,
        // WorldAtCollectTime, written with WorldAtCollect; shots without it take the time at
        // which they are read.
        kWorldAtCollectTimeChunk = 0x0034,
        // FileParentName, FilePlace and FileColor (sub-chunks 0, 1, 2), written when known;
        // sub-chunk 3 while FileMarkOfDroppedNested is set.
        kFileMarkChunk = 0x0035,
        // FileStack: one sub-chunk per modifier (0 its name, 1 its values); written when known.
        kFileStackChunk = 0x0040,
    };
    // HeldAtWorldPlace bits.
    static constexpr BYTE kHeldNode = 0x1;
    static constexpr BYTE kHeldChildren = 0x2;
    // The recorded parent went for good while the node was away: the node comes back at the
    // root where the user last saw it (WorldAtCollect), its transform being relative to the
    // parent that went.
    static constexpr BYTE kPlaceAtLastSeen = 0x4;
    // Files stamped below this may list a selection set more than once.
    static constexpr float kUniqueSelectionSetsStamp = 10318.0f;

    // An empty record for loading and cloning.
    explicit RefNode(BOOL loading);
    // A record of node owned by helper (which may be null): takes the node's name, its
    // modifiers and its sub-animatable tree. A failure throws "Error Creating RefNode" with the
    // record's description.
    RefNode(INode* node, TorvanesHelper* helper);
    ~RefNode() override;

    // ---- Host operations -------------------------------------------------------------------
    Class_ID ClassID() override { return REFNODE_CLASS_ID; }
    using RefBase::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override;
    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    // The record's own references move only during a load; RefBase's never.
    BOOL MayTransferReference(int i) override;
    IOResult Save(ISave* isave) override;
    // A corrupt chunk or count is a load error that leaves the record empty.
    IOResult Load(ILoad* iload) override;

    // ---- Both mixin parts describe themselves as "RefNode" ----------------------------------
    FPInterfaceDesc* GetDesc() override;
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
    WStr GetName() override { return NodeName; }
    void SetName(const wchar_t* name) override;

    // ---- Record operations -----------------------------------------------------------------
    BOOL AnimMatchesMask(RefAnim* r, DWORD mask) override;
    // While the recorded parent is refused the transform overrides wait: they are local to that
    // parent (the node stands where the user last saw it, StandWhereLastSeen).
    bool HoldsBackOverride(RefAnim* r) override;
    void Collect() override;
    void StoreCurrentValues() override;
    void Recollect() override { Collect(); }
    void SetName(const WStr& prefix) override;
    BOOL HasOverrides() override;
    void PrintData(int level) override;
    WStr GetDataString() override;
    WStr GetTypeName() override;
    // The modifier image of the node's stack (built when the record is made).
    void MonitorModifiers();

    // ---- Operations the collect, apply, modifier-stack and reset code call on each other -----
    // The record's overrides onto its node, in their fixed order.
    void Override() override;
    // Binds the record to a newly merged node and re-applies its overrides.
    void Update(ReferenceTarget* item) override;
    void RestoreState() override;
    void Reset(DWORD mask) override;
    // Whether a reset of mask concerns this record: always in nodes mode, else when the mask
    // holds the category of the node's object.
    bool ResetReaches(DWORD mask);
    // Whether the node uses material: as its material or inside it, or as the material the
    // node had when the record took it (the file's).
    bool UsesMaterial(Mtl* material);
    // After an Overwrite: the modifier stack as written is the file's (RefNodeAdopt.cpp).
    void AdoptWrittenState() override;
    RefTargetHandle Clone(RemapDir& remap) override;
    void ApplyNodeTable(Tab<INode*>& nodes) override;
    // Recomputes OvrLocalDependents (without undo).
    void UpdateLocalDependents();
    void StoreObjectCategory();
    // Removes null entries of Children.
    void CompactChildren();
    // Lists every child of the node that has no record of its own in Children, as its link
    // notification would have (without undo): copies are linked at creation without one.
    void RecordUnlistedChildren();
    // Locally added modifiers before the content leaves.
    void CollectModifiers();
    // Before the node leaves the scene: the recorded children and the nodes of other
    // references linked below it go to the root, where they keep their place in the world and
    // wait for the node; they keep their place relative to the node instead while a
    // LinksKeptRelative scope is open or the node's own place is provisional. How, and where
    // the user saw them, is decided for every record of the reference first (PlanRelease).
    void PlanRelease(TimeValue t, ReleasePlan& plan);
    void ReleaseLinkedNodes(TimeValue t, const ReleasePlan& plan);
    // The user's node child is recorded as a child of the node (no undo).
    void AdoptChild(INode* child);
    // Links again what waited for a place that was not settled when the record's override or
    // its parent's ran: the node to its recorded parent, the children held at their world
    // place to the node. Run at the end of the operation for the records that waited.
    void LinkWhatWaits();
    // At the end of an operation after which the node's recorded parent (a node record) has no
    // node: the node waits for it at the root, at its place in the world at the last collect.
    // A record without that place (read from an older shot) leaves the node with its place
    // relative to the parent, linked to it there when it comes back.
    void SettleWithoutParent();
    // After a load that left the record without its node: its recorded children at the root
    // wait for it, each at its place in the world at the last collect (without those places,
    // with their places relative to the node, as SettleWithoutParent).
    void SettleChildrenWithoutNode();
    // Notes WorldAtCollect and ChildWorldsAtCollect (a collect).
    void NotePlacesInWorld();
    // Moved by the user while it waits at its place relative to its parent (RelativeWaitTM):
    // the node waits at its place in the world from then on (undoably).
    void HoldWhereMoved();
    // The same for a recorded child of the record without its node (ChildRelativeWaitTMs):
    // one mark holds the children, so all of them wait at their places in the world.
    void HoldChildrenWhereMoved(RefTargetHandle child);
    // The node's recorded parent becomes parent: a node record, a node or none (no undo).
    void RecordParent(ReferenceTarget* parent);
    // The node's recorded parent becomes the one it is linked to now (its record for a
    // referenced node; none at the root).
    void RecordParentAsLinked();
    // Rebuilds the node's stack from the modifier records after a reload.
    void OverrideModifiers();
    // The records of other referenced nodes that depend on obj through derived objects.
    void CollectDependentRefNodes(Object* obj, INode* skip, Tab<RefNode*>& records);
    // Drops every object-space modifier record (no undo).
    void DropOSRefMods();
    // Every modifier record back to merged; the change lists emptied.
    void ResetModifierRecords();
    // The record's context becomes a copy of context (none for null).
    void CopyRefModContext(RefModifier* record, ModContext* context);

    // ---- Collect and apply: capture routines, list upkeep, local dependents, appliers -------
    // Capture routines. Each reads the node of reference 0 and does nothing without one. A
    // Store routine overwrites the stored value with the node's current one; a Compare routine
    // does the same and sets the property's bit (undoable) when the value differs from the one
    // stored before (it never clears the bit).
    void StoreObjectOffset();
    void CompareObjectOffset();
    void StoreSkinPose();
    void CompareSkinPose();
    void StoreUserProps();
    void CompareUserProps();
    void StoreTMLocks();
    void CompareTMLocks();
    // Bound takes the node's object offset, skin pose and transform locks.
    void TakeBoundValues();
    // The collect's bits of object offset, skin pose and transform locks are cleared (undoably)
    // where the stored value is back at the bound one: the edit that set the bit was undone
    // after a collect had recorded it.
    void DropOverridesBackAtBound();
    void StoreWireColor();
    // Bit 0 (hidden) or bit 1 (frozen) of DisplayFlags.
    void StoreHidden();
    void StoreFrozen();
    // DisplayFlags except hidden and frozen, and both display bytes.
    void StoreDisplayProps();
    // Only the display-by-layer bit; nothing when the node has no by-layer switches.
    void StoreDisplayLayerBit();
    // RenderFlags, RenderValues and RenderFloats.
    void StoreRenderProps();
    // Only the by-layer bits of RenderFlags; nothing when the node has no by-layer switches.
    void StoreRenderLayerBits();
    void StoreBoneProps();
    // GroupFlags from the node's group state.
    void StoreGroupFlags();
    // The Layer reference follows the node's current layer.
    void StoreLayerRef();
    // OvrObjLocDep and LocDepObject: the first object of the node's object-space chain that has
    // a local dependent (no undo; nothing while the whole stack is tracked as one).
    void RecordObjLocDep();
    // After the node's base object was replaced: the snapshot's base-object level takes the new
    // one, with records for what lies below it.
    void RecordBaseObject();
    // Make ExclLights and ExclEffects agree with what the scans found, and empty the found
    // lists (no undo).
    void SyncExclLights();
    void SyncExclEffects();
    // The scan of the named selection sets: the node is in set index (the bit set undoably).
    void AddSelectionSet(int index);
    // Whether anything outside the referenced content depends on anim.
    bool FindLocalDependent(Animatable* anim, bool top);
    // Attaches the node to the recorded parent (the parent record's node, or a local node), or
    // detaches it when none is recorded. Also run when the parent's record re-attached its
    // children. A node held at its world place is attached where it stands, once its transform
    // override is applied and its parent has a place of its own. A recorded parent that is now
    // the node's own descendant (the file linked them the other way) would close a cycle: the
    // node stays under its merged parent with the file's transform (its transform override was
    // local to the refused parent), and the listener says so.
    void ApplyOverrideParent();
    // ---- Reset, restore, update and clone ------------------------------------------------------
    // The modifier reset over the node's pipeline: the modifier records of the other nodes of
    // the same reference that share an object of it are reset too, each object once per
    // operation (it carries a ModsResetFlag stamped with the operation counter).
    void ResetSharedModifierRecords();

    // ---- Notifications ---------------------------------------------------------------------
    // The host's and the system's messages about the node and the record's other references
    // become override bits and stored values. Always answers REF_STOP.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // While the reference persists or no busy operation runs every reference counts; during an
    // unload, save or duplicate only what holds or is local content does.
    BOOL DependsOnTarget(ReferenceTarget* target) override;
    // The user renamed the node (no operation of the system running).
    void RecordRename(WStr newName);
    // Named selection set index was deleted: the recorded indices follow.
    void OnSelectionSetDeleted(int index);

    // ---- Modifier stack: the image of the node's stack and the local changes to it ----------
    // The modifier references of both lists are carried by the RefModsRestore of the undo step
    // (HoldRefMods), not by the host's per-index reference records: the lists change shape,
    // and a restore by index would land on another entry. Every list change therefore takes a
    // snapshot first while the host holds.
    //
    // Another referenced node whose record tracks its stack and that depends on obj (through
    // derived objects); counter gets the number of object-space derived objects in between.
    RefNode* FindTrackedInstance(Object* obj, Object* skip, int& counter);
    // Takes over the records of the stack part shared with a tracked node: the distance of the
    // shared level from the top, or -1.
    int AdoptSharedStack();
    void CheckOSStackStructure();
    void CheckWholeOSStack();
    // A cloth simulation takes over the object-space stack: no per-modifier records any more.
    void ReleaseOSModifiers();
    BOOL IsOSStackReleased() const { return (OverriddenFlags & OvrOSModsReleased) ? TRUE : FALSE; }
    // The state of the entry that holds mod (0 when none).
    BYTE GetRefModState(ReferenceTarget* mod);
    // The modifier and the context an entry stands for (a private derived object stands for
    // its first modifier with that modifier's context).
    void GetRefModObjects(RefModifier* record, Modifier*& mod, ModContext*& context);
    // The number of modifiers over obj's chain of derived objects.
    static int CountStackModifiers(Object* obj);
    static IDerivedObject* NewEmptyDerivedObject();
    static IDerivedObject* NewEmptyWSDerivedObject();
    // A RefAnim for mod under ["Mods", its name] and [2, n], appended; null when none is made.
    RefAnim* AddModifierRefAnim(Modifier* mod, int n);
    // A RefModsRestore snapshot of the modifier lists, once per undo step, while holding.
    void HoldRefMods();

    // List operations (positions index the lists; index is a stack position).
    RefModifier* NewRefModifier(ReferenceTarget* obj, int index, BYTE state, const WStr* name);
    RefModifier* NewSeparatorRefModifier();
    void AppendOSRefMod(ReferenceTarget* obj, int index, BYTE state, const WStr* name);
    void AppendWSRefMod(ReferenceTarget* obj, int index, BYTE state, const WStr* name);
    void InsertOSRefMod(int at, ReferenceTarget* obj, int index, BYTE state, const WStr* name);
    void InsertWSRefMod(int at, ReferenceTarget* obj, int index, BYTE state, const WStr* name);
    void InsertOSSeparator(int at);
    void DropOSRefModRef(int at);
    // Drops the entry's reference, frees it and removes it from its list.
    void RemoveOSRefMod(int at);
    void RemoveWSRefMod(int at);
    void ReplaceOSRefMod(int at, ReferenceTarget* obj, int index, BYTE state, const WStr* name);
    void ReplaceWSRefMod(int at, ReferenceTarget* obj, int index, BYTE state, const WStr* name);
    void SetOSModReference(int at, ReferenceTarget* target);
    void SetWSModReference(int at, ReferenceTarget* target);
    // Entries holding a private derived object point at its first modifier again.
    void RebindModifierReferences();
    // Deep copies between the lists and a snapshot; the installed entries' modifiers become
    // the record's references.
    void SetWSRefModsFrom(const Tab<RefModifier*>& source);
    void SetOSRefModsFrom(const Tab<RefModifier*>& source);
    void SetDeletedModsFrom(const Tab<ModDeleted*>& source);
    void CopyDeletedModsTo(Tab<ModDeleted*>& target) const;

    // ---- Modifier monitors -------------------------------------------------------------------
    // The node's stack changed (an edit, its undo or redo).
    void OnModifierStackChanged();
    void MonitorWSModifiers();
    void MonitorOSModifiers();
    // Entry i of list (OSRefMods or WSRefMods) was switched or renamed.
    void RecordModToggles(Tab<RefModifier*>& list, int i);
    void RecordModRename(Tab<RefModifier*>& list, int i);
    // Entry i of list, a modifier the user added, was renamed: the entry and the paths of the
    // records below the modifier take the new name.
    void FollowAddedModRename(Tab<RefModifier*>& list, int i);
    // The records below entry i of list take the modifier's new name in their paths; each path
    // moved is noted in restore when there is one.
    void RenameModifierPaths(Tab<RefModifier*>& list, int i, const WStr& previous, const WStr& now,
                             ModChangeRestore* restore);
    void TakeOverWholeOSStack();
    void ReleaseWholeOSStack();
    void RecountOSModifiers();
    // The RefAnims of entry's modifier under number move to number + delta; 1 when the entry
    // has a usable modifier.
    int RenumberModPaths(RefModifier* entry, int number, int delta);

    // Message, "\n", the record's description (or node's name, or "Unknown Name") and, for a
    // step of 0 or more, "\nLastOperation: " with the step's text. The record is put out of
    // play (not busy, not loaded, without its node); throws with the inner text appended.
    [[noreturn]] void ReportError(INode* node, WStr message, int step, const MAXException* inner);

    // Host notifications 9, 5, 7 and 73, followed for the record's lifetime (NodeRecordWatch).
    static void OnSceneNotification(void* param, NotifyInfo* info);

    // ---- Flags and fields --------------------------------------------------------------------
    DWORD TestOverrideFlags(DWORD mask) const { return OverriddenFlags & mask; }
    // Sets or clears the mask bits; undoable while holding.
    void SetOverrideFlags(DWORD mask, BOOL on, BOOL undoable);
    DWORD IsLayerOverridden() const { return OverriddenFlags & OvrLayer; }
    DWORD HasLocalDependents() const { return OverriddenFlags & OvrLocalDependents; }
    // The node of reference 0, or null.
    INode* GetNode() const;
    const WStr& GetNodeName() const { return NodeName; }
    const WStr& GetLocalName() const { return LocalName; }
    void SetLocalName(const WStr& name) { LocalName = name; }
    int IsNodeLoaded() const { return NodeLoaded; }
    // The position of the record's node among the nodes of its merged name, in the order the
    // load merged them; -1 while unknown (a record from a file that does not keep it).
    int GetNodeOrdinal() const { return NodeOrdinal; }
    void SetNodeOrdinal(int ordinal) { NodeOrdinal = ordinal; }
    // The locally given material while OvrMaterial is set; otherwise the baseline value.
    Mtl* GetOverriddenMaterial() const { return OverriddenMaterial; }
    // Whether material is the stored material: by pointer while it is a reference, by the
    // animatable handle otherwise.
    bool IsOverriddenMaterial(Mtl* material) const;
    // The baseline material while OvrMaterial is clear (a plain value).
    void SetOverriddenMaterialValue(Mtl* material);

    // Appenders of the exclusion scans: the light whose exclusion list names the node, and the
    // object whose published node list n holds it. A null first argument is ignored.
    void AddExcludingLight(LightObject* light);
    void AddExcludingEffect(ReferenceTarget* effect, int n);
    // What the scan in progress found (plain pointers, not references).
    const Tab<LightObject*>& FoundExclLights() const { return FoundExclLightsTab; }
    const Tab<ReferenceTarget*>& FoundExclEffects() const { return FoundExclEffectsTab; }
    const Tab<int>& FoundExclEffectIndices() const { return FoundExclEffectIndicesTab; }

    // The reference index of the first own reference (k = 0).
    int FirstOwnRef() { return RefBase::NumRefs(); }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    friend class NodeRecordWatch;
    friend class RefusedParentRestore;
    // The record's place in NodeRecordWatch's list while it follows the notifications.
    int WatchSlot = -1;
    // The slot that own reference k stands for, or null past the end.
    ReferenceTarget** OwnSlot(int k);
    void RegisterSceneNotifications();
    void UnregisterSceneNotifications();
    // The parts of NotifyRefChanged (RefNodeNotify.cpp).
    void OnUndoOrRedo(RefMessage message, PartID partID);
    void OnNodeMessage(RefMessage message, PartID partID);
    void OnOtherMessage(RefTargetHandle target, RefMessage message, PartID partID);
    void OnStructureMessage(PartID partID);
    void OnMaterialChanged();
    void OnRenderMessage();
    void OnDisplayMessage();
    void OnParentChanged();
    // While the node is away: the user linked a child waiting for it elsewhere (no longer a
    // child of the node).
    void DropChildLinkedElsewhere(RefTargetHandle target);
    // Sets the override bits of mask undoably unless they are set.
    void SetFlagIfClear(DWORD mask);
    void Create(INode* node);
    // The lines of the description that the full dump repeats (loaded state to change lists).
    void AppendStateLines(WStr& text);
    // Frees every modifier entry and change record and empties the lists.
    void FreeModifierLists();
    void ClearLoadedData();
    IOResult SaveData(ISave* isave);
    IOResult LoadChunk(ILoad* iload, USHORT id, float& stamp);
    IOResult LoadRefModifier(ILoad* iload, Tab<RefModifier*>& list);
    // The reference index of entry i of WSRefMods and OSRefMods.
    int WSModSlot(int i) { return FirstOwnRef() + 3 + Children.Count() + i; }
    int OSModSlot(int i) { return FirstOwnRef() + 3 + Children.Count() + WSRefMods.Count() + i; }
    // Points a modifier entry's reference at target outside the host's per-index undo records
    // (the snapshot of the step carries it); an old target left without dependents goes the
    // way of auto-deletion.
    void SetModSlot(int slot, ReferenceTarget* target);
    void InstallModList(Tab<RefModifier*>& list, bool worldSpace, const Tab<RefModifier*>& source);
    // The override's steps over the stack as merged (RefNodeModOverride.cpp).
    struct LiveModifier;
    struct StackMoves;
    void OverrideModifierStack(INode* node);
    // underDeleted: the live positions of the part below the highest modifier that the user's
    // deletions took out of it (0 when none).
    void OverrideWSModifiers(INode* node, int os, const std::vector<LiveModifier>& live,
                             int underDeleted, StackMoves& moves);
    void OverrideOSModifiers(INode* node, int r, bool whole, const std::vector<LiveModifier>& live,
                             int underDeleted, StackMoves& moves);
    // The records below the stack's modifiers follow their modifiers to the places the override
    // gave them: a path's modifier number is its place from the bottom of the whole stack. The
    // records of a modifier that nothing told apart from another of its name go; the names of
    // those with the user's changes are added to givenUp; so do the records of a modifier of
    // one name that the file renamed, and of one gone from the file while another of its name
    // is there, their names with the user's changes going to goneNames.
    void RenumberMovedModifiers(INode* node, const StackMoves& moves, std::vector<WStr>& givenUp,
                                std::vector<WStr>& goneNames);
    // The file's stack as the node has it now, from the bottom up, becomes FileStack.
    void NoteFileStack(INode* node);
    // For each entry of list from lead down that stands for a merged modifier (outside the
    // levels a sharing node owns), the live position from first to end it pairs with, by name
    // (modifiers of one name by their values in lastLoaded, the file's stack as last loaded,
    // when known) and then by position; -1 for every other entry, for one left without and for
    // one whose modifier the file took out (takenOut, per modifier of lastLoaded).
    std::vector<int> PairMergedEntries(const Tab<RefModifier*>& list, int lead, int r,
                                       int lowestLevel, const std::vector<LiveModifier>& live,
                                       int first, int end,
                                       const std::vector<SequenceItem>* lastLoaded,
                                       const std::vector<bool>& takenOut);
    // Removes the RefAnims under ["Mods", name] and [2, number], and under the local name that
    // a rename of the entry (name, index) gave it.
    void RemoveModRefAnims(const WStr& name, int index, int number);

    // ---- Collect and apply ----------------------------------------------------------------
    // Reference indices of the own references that move with the list lengths.
    int ChildRef(int i) { return FirstOwnRef() + 2 + i; }
    int LayerRef() { return FirstOwnRef() + 2 + Children.Count(); }
    int ExclLightRef(int i) { return LayerRef() + 1 + WSRefMods.Count() + OSRefMods.Count() + i; }
    int LocDepObjectRef() { return ExclLightRef(ExclLights.Count()); }
    int ExclEffectRef(int i) { return LocDepObjectRef() + 1 + i; }
    // The appliers of Override, each run only while its bit is set.
    void ApplyOverrideName();
    void ApplyOverrideMaterial();
    void ApplyOverrideGrouping();
    void ApplyOverrideLayer();
    void ApplyOverrideObjectOffset();
    void ApplyOverrideSkinPose();
    void ApplyOverrideWireColor();
    void ApplyOverrideHidden();
    void ApplyOverrideFrozen();
    void ApplyOverrideDisplayProps();
    void ApplyOverrideRenderProps();
    void ApplyOverrideUserProps();
    void ApplyOverrideBoneProps();
    void ApplyOverrideTMLocks();
    // During a load only scheduled for the end of the operation.
    void ApplyOverrideExclList();
    void ApplyOverrideExclListMisc();
    // The node into the exclusion list of every light of ExclLights.
    void AddToExcludingLights();
    // AddToExcludingLights once at the end of the operation (broadcast 57255).
    void ScheduleExclusions();
    void CancelExclusions();
    static void OnExclusionsDue(void* param, NotifyInfo* info);
    void ApplyOverrideSelectionSets();
    void ApplyOverrideObjLocDep();
    // The recorded children are linked to the node again: where they stand when they waited at
    // the root at their world place, else at their place relative to the node. Children held at
    // their world place wait on while the node's own place is provisional; one the user linked
    // elsewhere meanwhile is no longer recorded.
    void ApplyOverrideChildren();
    // Whether the node's place is not yet its own: it, or a node above it, is not yet below its
    // recorded parent (a record whose node is not in the scene, or not linked to yet) and holds
    // a transform local to that parent. With relativeIsOwn, one that waits at its place
    // relative to a parent away (read from an older shot) stands at a place of its own: the
    // user sees it there until the parent is back.
    bool HasProvisionalPlace(bool relativeIsOwn = false);
    // Whether the node waits at the root at its place relative to its recorded parent away,
    // since it was read from an older shot (RelativeWaitTM).
    bool WaitsAtRelativePlace();
    // Whether local, a node of the scene's own at the root, waits there for the node of a
    // record that lists it as a child with its place relative to that node (with
    // relativeIsOwn, not one whose children wait so since they were read from an older shot).
    static bool WaitsBelowRecordedNode(INode* local, bool relativeIsOwn = false);
    // LinkWhatWaits once more when the operation under way ends.
    void WaitForSettledPlace();
    // The refused parent of ApplyOverrideParent: notes it. Within an Override the transform
    // overrides are then held back; outside one the node is put back at its merged world
    // transform at the current time.
    void RefuseParent(INode* parent);
    // Whether linking the node below its recorded parent (record's node, or the node at) closes
    // a circle, each node above taken where its own record will put it: a node whose recorded
    // parent was refused stays where it stands, so a circle costs one link only.
    bool WouldCloseCircle(RefNode* record, INode* at);
    // The record that holds merged, or during a load the record of this reference that is
    // about to take it (one of its name without a node).
    RefNode* RecordAboutToTake(INode* merged);
    void KeepMergedPlace();
    // A node whose recorded parent was refused stands where the user last saw it in the world
    // (WorldAtCollect), its held-back animation played on its own tracks moved there.
    void StandWhereLastSeen();
    // Notes RefusedLocalTM.
    void NoteRefusedPlace();
    // StandWhereLastSeen and NoteRefusedPlace, now or, while a node above still waits for its
    // own parent, once that place is settled (LinkWhatWaits).
    void StandWhereLastSeenWhenSettled();
    // At a collect: a node whose recorded parent was refused and that the user moved since is
    // settled where it stands: its parent there becomes its recorded parent, and its transform
    // override is relative to it.
    void SettleRefusedNodeMovedByUser();
    // The refusal of the recorded parent ends (the user moved or linked the node): the
    // held-back transform records whose tracks the node does not hold are dropped, so that the
    // tracks the node has are recorded as any other change. Undoable while the hold is on.
    void EndParentRefusal();
    // The place noted by a reset of the parenting alone, given back under the file's parent.
    // A place below a parent that the load has not put into the scene yet waits for the end of
    // the operation while mayWait; without that parent then, the node stays as it is.
    void KeepPlaceAfterParentReset(bool mayWait);
    void ForgetPlaceBeforeParentReset();
    // kPlaceAtLastSeen: the node at WorldAtCollect.
    void KeepPlaceLastSeen();

    // The node's world transform as the load merged it, before the overrides were applied.
    Matrix3 MergedWorldTM;
    bool HasMergedWorldTM = false;
    bool ParentRefused = false;
    // Whether the load before this one refused the recorded parent: a circle that closes again
    // costs the same link (until the user links the node anew).
    bool RefusedAtLastLoad = false;
    // The node's transform relative to its parent once its recorded parent was refused: a
    // collect that finds another one at the same frame takes it that the user placed the node
    // where it stands.
    Matrix3 RefusedLocalTM;
    TimeValue RefusedPlaceTime = 0;
    // Set while the override links a node held at its world place, after its transform.
    bool TransformsApplied = false;
    // A reset of the parenting alone: the node's world transform when it was reset, which the
    // next override gives back once the node is under the file's parent (not saved). Reset while
    // the node was away, its place is the one its transform, local to the recorded parent it
    // had, gives it below that parent where the load puts it (ParentBeforeReset), or at the
    // root for a node that waited there at its world place (PlaceBelowParentBeforeReset with
    // no parent).
    Matrix3 PlaceBeforeParentReset;
    bool KeepsPlaceAfterParentReset = false;
    bool PlaceBelowParentBeforeReset = false;
    ReferenceTarget* ParentBeforeReset = nullptr;
    std::uint64_t ParentBeforeResetSerial = 0;

public:
    // ---- Data (the names the collect, apply and monitor code share) -------------------------
    WStr NodeName;
    int NodeLoaded = 0;
    int SavedNodeLoaded = 0;
    int NodeOrdinal = -1;
    // What waits at the root at its place in the world (its transform is a world transform):
    // kHeldNode the node itself, for its recorded parent; kHeldChildren the recorded children,
    // for the node. Cleared once they are linked again.
    BYTE HeldAtWorldPlace = 0;
    // The node's place in the world at the last collect, and each recorded child's (by slot),
    // saved with the scene: where they stay when the node they are linked to does not come
    // back (gone from its file, or its file cannot be read).
    Matrix3 WorldAtCollect;
    bool HasWorldAtCollect = false;
    // The frame at which WorldAtCollect was noted: an animated node is elsewhere at others.
    TimeValue WorldAtCollectTime = 0;
    bool HasWorldAtCollectTime = false;
    std::vector<Matrix3> ChildWorldsAtCollect;
    // Where what waits at its place relative to the node it waits for (read from an older
    // shot, without the places above) stood when it began to wait: the node, and the recorded
    // children by slot (empty when they do not wait so). Not saved: a save notes the place of
    // one the user moved, and a reopen notes them again.
    Matrix3 RelativeWaitTM;
    bool WaitsRelative = false;
    std::vector<Matrix3> ChildRelativeWaitTMs;
    // A refused node that waits for the place above it to settle before it stands where the
    // user last saw it. Not saved: it lasts one operation.
    bool StandsWhenSettled = false;
    DWORD OverriddenFlags = 0;
    WStr LocalName;
    Mtl* OverriddenMaterial = nullptr;
    std::uint64_t OverriddenMaterialHandle = 0;
    // The node's material when the record took the node (not a reference, not saved).
    Mtl* MergedMaterial = nullptr;
    std::uint64_t MergedMaterialHandle = 0;
    ReferenceTarget* Parent = nullptr;
    Tab<INode*> Children;
    BYTE GroupFlags = 0;
    ReferenceTarget* Layer = nullptr;
    Point3 ObjOffsetPos{0.0f, 0.0f, 0.0f};
    Quat ObjOffsetRot;
    ScaleValue ObjOffsetScale{Point3(0.0f, 0.0f, 0.0f)};
    Point3 SkinPosePos{0.0f, 0.0f, 0.0f};
    SkinPoseRotation SkinPoseRot;
    ScaleValue SkinPoseScale{Point3(0.0f, 0.0f, 0.0f)};
    DWORD WireColor = 0;
    USHORT DisplayFlags = 0;
    BYTE DisplayByte1 = 0;
    BYTE DisplayByte2 = 0;
    DWORD RenderFlags = 0;
    // G-buffer id, motion-blur kind, a global-illumination value, then two zeros.
    std::int32_t RenderValues[5] = {};
    // Visibility, image motion-blur multiplier, five global-illumination numbers, then two zeros.
    float RenderFloats[9] = {};
    WStr UserProps;
    BYTE BoneFlags = 0;
    BYTE BoneByte1 = 0;
    BYTE BoneByte2 = 0;
    USHORT TMLockFlags = 0;
    Tab<LightObject*> ExclLights;
    Tab<LightObject*> FoundExclLightsTab;
    ReferenceTarget* LocDepObject = nullptr;
    int ObjectCategory = 0;
    Tab<int> SelectionSets;
    Tab<ReferenceTarget*> ExclEffects;
    Tab<ReferenceTarget*> FoundExclEffectsTab;
    Tab<int> ExclEffectIndices;
    Tab<int> FoundExclEffectIndicesTab;
    INode* SwappedNode = nullptr;
    Tab<RefModifier*> OSRefMods;
    Tab<RefModifier*> WSRefMods;
    Tab<ModDeleted*> DeletedMods;
    Tab<ModChangedName*> RenamedMods;
    Tab<ModChangedToggles*> ToggledMods;
    int WSModCount = 0;
    int OSModCount = 0;
    // The file's whole stack as the last load merged it, from the bottom up: each modifier's
    // name and the digest of its values then. A reload pairs it with the stack it merges, so
    // that modifiers of one name keep the changes made to each. Empty when unknown.
    std::vector<SequenceItem> FileStack;
    // Per modifier of FileStack: the name the file gave it before it renamed it, while it was the
    // only one of that name; empty otherwise. The user's changes to it wait there for that name,
    // and a modifier the file gives that name elsewhere is not theirs.
    std::vector<WStr> FileStackFormerNames;
    // The node as its file held it at the last load (or as an Overwrite wrote it): its parent's
    // merged name (empty at the root), a digest of its place in the file's world and its wire
    // colour (helper/filemarks.h). A load tells nodes of one name apart by it. FilePlace is 0
    // while unknown (records from older shots).
    WStr FileParentName;
    std::uint64_t FilePlace = 0;
    DWORD FileColor = 0;
    // The node as last loaded came from a nested reference that its holding file has since
    // dropped, beside other nodes of its name: the file may hold that reference's nodes as its
    // own now, so a node of the name with nothing of FileParentName, FilePlace and FileColor is
    // another one.
    bool FileMarkOfDroppedNested = false;
    int ModsOverrideDone = 1;
    int ModsChangePending = 0;
    // 1 while the exclusion lists wait for the end of the operation.
    int ExclusionsPending = 0;

    // The values of the properties that only the collect settles, as the node had them when a
    // load last bound the record to it, before any override: the referenced file's values. Not
    // saved; without a bind in this session nothing is taken.
    struct BoundValues {
        bool taken = false;
        Point3 objOffsetPos{0.0f, 0.0f, 0.0f};
        Quat objOffsetRot;
        ScaleValue objOffsetScale{Point3(0.0f, 0.0f, 0.0f)};
        Point3 skinPosePos{0.0f, 0.0f, 0.0f};
        SkinPoseRotation skinPoseRot;
        ScaleValue skinPoseScale{Point3(0.0f, 0.0f, 0.0f)};
        USHORT tmLocks = 0;
    };
    BoundValues Bound;
};

// The record attached to anim when it is a RefNode; null otherwise.
RefNode* GetRefNodeOf(Animatable* anim);
// Whether light is content of helper's reference: a light record of that reference tracks it,
// or a node of the reference holds it. Its exclusion list is then that light record's to keep.
bool IsLightOfReference(LightObject* light, TorvanesHelper* helper);

ClassDesc2* GetRefNodeDesc();

// The path of a modifier's records below the node: ["Mods", name] and [2, number].
NamePath ModPathNames(const WStr& name);
Tab<int> ModPathNumbers(int number);

// 1 while a node record re-applies its modifier stack (OverrideModifiers), else 0: node records
// ignore the changes that the re-application causes.
extern int ModifierOverrideActive;
