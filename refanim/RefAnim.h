#pragma once
// RefAnim: the record of one tracked animatable of a referenced scene item, and the base class
// of every type-specific record.
//
// A record remembers how to find its animatable again after the referenced file was merged
// anew (a path of sub-animatable names and numbers from the owner's root animatable), which
// local changes the user made to it (the override-state byte), and re-applies those changes to
// the reloaded animatable. The owning RefBase holds its records as references and drives
// Collect (before the content leaves the scene) and Override (after it came back). The record
// holds one reference: the tracked animatable, which may be null (an empty slot, or an
// animatable the user deleted).
//
// The virtual operations after the host's are the record's own; type-specific records replace
// those marked "overridable". Exceptions of host calls pass through: the owner reports them.

#include <cstdint>
#include <utility>

#include "core/classids.h"
#include "core/classnames.h"
#include "refanim/NamePath.h"
#include "sdk/fp.h"
#include "sdk/hold.h"
#include "sdk/reference.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class ClassDesc2;
class IDerivedObject;
class INode;
class ModContext;
class RefBase;
class RefNode;
class TorvanesHelper;

// Bits of a record's override state.
constexpr BYTE REFANIM_REPLACED = 1; // the user put another animatable in this place
constexpr BYTE REFANIM_MODIFIED = 2; // the user changed the animatable's values
constexpr BYTE REFANIM_LOCDEP = 4;   // something outside the reference system depends on it
constexpr BYTE REFANIM_ADDED = 8;
constexpr BYTE REFANIM_REMOVED = 16;
constexpr BYTE REFANIM_RENAMED = 32;
constexpr BYTE REFANIM_TOGGLED = 64;

// Chunks of the base data; records with data of their own wrap them in REFANIM_BASE_CHUNK and
// number their own chunks from 0x2a on.
constexpr USHORT REFANIM_PATH_COUNT_CHUNK = 35;
constexpr USHORT REFANIM_PATH_NAME_CHUNK = 36;
constexpr USHORT REFANIM_NUMBERS_COUNT_CHUNK = 37;
constexpr USHORT REFANIM_NUMBER_CHUNK = 38;
constexpr USHORT REFANIM_STATE_CHUNK = 39;
constexpr USHORT REFANIM_FORCE_CHUNK = 40;
constexpr USHORT REFANIM_BASE_CHUNK = 0x29;

// Property of an animatable that caches its local-dependency answer for one collect pass.
constexpr DWORD LOCDEPFLAG_PROPERTY_ID = 0x8663dfc5;

class LocDepFlag : public AnimProperty {
public:
    LocDepFlag(int result, int stamp) : Result(result), Stamp(stamp) {}
    DWORD ID() override { return LOCDEPFLAG_PROPERTY_ID; }

    int Result; // the animatable is locally dependent
    int Stamp;  // the helper's collect stamp when Result was computed
};

// The script mixin "RefAnim": the record's paths, read and written without undo.
class RefAnimInterface : public FPMixinInterface {
public:
    static constexpr Interface_ID kID{0x9663dfa6, 0x4f273894};
    enum FunctionIDs : FunctionID {
        kGetPathSize = 0,
        kSetPathSize,
        kGetPathItem,
        kSetPathItem,
        kGetPathByNumberItem,
        kSetPathByNumberItem,
    };

    virtual int GetPathSize() = 0;
    // Negative sizes are ignored; new names are empty, new numbers 0.
    virtual void SetPathSize(int size) = 0;
    // index is 0-based; "" (names) or -1 (numbers) at or past the end.
    virtual WStr GetPathItem(int index) = 0;
    virtual void SetPathItem(int index, const WStr& item) = 0;
    virtual int GetPathByNumberItem(int index) = 0;
    virtual void SetPathByNumberItem(int index, int item) = 0;

    FPInterfaceDesc* GetDesc() override;
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class RefAnim : public ReferenceTarget, public RefAnimInterface {
public:
    // The plain record's identifier; its type code is the first part.
    static constexpr Class_ID kClassID{0x10001, 0};
    static constexpr int kTypeCode = 0x10001;

    // An empty record: no owner, no animatable, empty paths, state 0, last operation -1.
    RefAnim();
    // Drops the record's references.
    ~RefAnim() override;

    // ---- Host operations -------------------------------------------------------------------
    using ReferenceTarget::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override;
    Class_ID ClassID() override { return kClassID; }
    SClass_ID SuperClassID() override { return REFANIM_SUPERCLASS_ID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    // Index 0 moves only during a load, and not while a LocDep transfer runs for a record
    // that keeps its own modified animatable (overridable).
    BOOL MayTransferReference(int i) override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? Anim : nullptr; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // The host's per-target dependency query is the record's DependsOnAnim.
    BOOL IsRealDependency(ReferenceTarget* target) override { return DependsOnAnim(target); }
    // Change marking: an interactive change (message 80) outside the system's operations
    // sets the Modified bit with undo. Always answers REF_STOP (overridable).
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A plain record (overridable).
    RefTargetHandle Clone(RemapDir& remap) override;
    // Copies the paths and the state; the animatable only when from holds it for real
    // (overridable).
    void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;
    // Records are never the target of a reference transfer.
    BOOL AcceptsTransferredRefs() override { return FALSE; }

    // ---- The record's own operations ---------------------------------------------------------
    // Whether the record holds the animatable for real: HoldsModifiedAnim, Replaced or LocDep
    // (overridable).
    virtual BOOL DependsOnAnim(ReferenceTarget* target);

    // OverrideLocDep(a), then a becomes reference 0 (the old target may be deleted); answers
    // the replace result (overridable).
    virtual RefResult SetAnim(Animatable* a);
    virtual Animatable* GetAnim() { return Anim; }
    virtual void SetPath(NamePath path) { Path = std::move(path); }
    // A copy (shared levels): it stays valid whatever happens to the record afterwards.
    virtual NamePath GetPath() { return Path; }
    // With undoable, a PathByNumberRestore goes to the undo system first (while holding).
    virtual void SetPathByNumber(Tab<int> numbers, BOOL undoable);
    virtual Tab<int> GetPathByNumber() { return PathByNumber; }
    // The whole byte, without undo.
    virtual void SetOverriddenState(BYTE state) { OverriddenState = state; }
    virtual BYTE GetOverriddenState() { return OverriddenState; }
    // Sets or clears mask; with undoable through the 8-bit flag undo record (overridable).
    virtual void SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable);
    virtual int TestOverriddenFlag(BYTE mask) { return OverriddenState & mask; }
    // Before the content leaves: the LocDep bit follows ComputeLocDep (overridable).
    virtual void Collect(Animatable* root);
    // Drops data kept for one duplicate (overridable; nothing in the base).
    virtual void ResetStoredData() {}
    // ResolvePath with the record's own paths; LastOperation 119.
    virtual BOOL GetAnimByPath(Animatable* root, Animatable** anim, Animatable** parent, int* index,
                               int* tabIndex, Tab<int>* numbers);
    // Walks names down from root through the path view (pathview.h); hints must have as many
    // entries as names, and the record's own numbers serve as the hints of the levels they reach.
    virtual BOOL ResolvePath(Animatable* root, const NamePath& names, const Tab<int>& hints,
                             Animatable** anim, Animatable** parent, int* index, int* tabIndex,
                             Tab<int>* numbers);
    // After the new content came: re-applies the record's overrides (overridable).
    virtual void Override(Animatable* root);
    // Whether the level above the record's own resolves from root to a controller (a plain
    // record whose path has two levels or more).
    bool HasParentTrack(Animatable* root);
    // Moves outside references from the old animatable onto a when the LocDep bit is set
    // (overridable).
    virtual void OverrideLocDep(Animatable* a);
    // After every record of a load was overridden (overridable; nothing in the base).
    virtual void AfterOverride() {}
    // After an Overwrite wrote the reference's current content over its file: what the record
    // re-applies as added (list items, actions, attributes ...) is now the file's own, so the
    // record takes it as such and the next reload replays nothing twice (overridable; nothing
    // in the base, whose overrides set values and may be applied again).
    virtual void AdoptWrittenState() {}
    // For a reset: 0 keep (state cleared), 1 drop, 2 renew.
    virtual int CheckTarget(DWORD mask);
    // Whether the record is of its class's base kind for a reset (overridable).
    virtual BOOL IsBaseKind(DWORD mask);
    // Chunks the base does not know; the chunk is open (overridable; skipped in the base).
    virtual IOResult LoadExtraChunk(ILoad* iload) { return IO_OK; }
    // The classifier code this record stands for (overridable).
    virtual int GetTypeCode() { return static_cast<int>(ClassID().PartA()); }
    // The owner's scene item (its reference 0), or null.
    virtual ReferenceTarget* GetOwnerTarget();
    virtual RefBase* GetOwner() { return Owner; }
    // The owner when it is a node record, else null.
    virtual RefNode* GetOwnerNode();
    // The scene node of an owning node record, else null.
    virtual INode* GetOwnerNodeData();
    virtual TorvanesHelper* GetHelper();
    // Whether another record of the same owner tracks anim through the same numbers.
    virtual BOOL IsPathDuplicate(Animatable* anim, Tab<int> numbers);
    virtual int GetForceOverride() { return ForceOverride; }
    virtual void SetForceOverride(int force) { ForceOverride = force; }
    // Puts this record's modifier into the reloaded stack with the context (modifiers only).
    virtual void ApplyModContext(Animatable* root, IDerivedObject* dobj, ModContext* mc);
    // The context of the tracked modifier in its derived object, or null.
    virtual ModContext* GetModContext(Animatable* root);
    // A new derived object over an empty base object holding the tracked modifier with its
    // current context; the context is handed out and must carry local data.
    virtual IDerivedObject* CreateDerivedObjectWithMod(Animatable* root, ModContext** mc);
    // The same whenever the modifier has a context; no context handed out.
    virtual IDerivedObject* CreateDerivedObjectFor(Animatable* root);
    // The helper's node table on dismiss and duplicate (overridable; nothing in the base).
    virtual void OnHelperEvent(Tab<INode*>& nodes) {}
    // Gives the record's place to a record of the parent at the shortened path.
    virtual void PromoteToParent();
    // Every record that tracks Anim gets the Modified bit (with undo).
    virtual void MarkTwinsModified();
    virtual RefNode* AddRefNodeForNode(INode* node, const wchar_t* name);
    virtual void RemoveNodeToDelete(const WStr& name);
    // Modified with undo, then the owner drops the records under this one (overridable).
    virtual void MarkModified();
    // Appends the record to its helper's list for AfterOverride.
    virtual void RegisterWithHelper();
    virtual int GetHelperStamp();
    virtual void AttachLocDepFlag(Animatable* anim, LocDepFlag* flag);
    virtual LocDepFlag* FindLocDepFlag(Animatable* anim);
    // Whether something outside the reference system depends on anim (cached per stamp).
    virtual BOOL ComputeLocDep(Animatable* anim);
    // TransferRefs(oldAnim, newAnim, none) (overridable).
    virtual void TransferRefsSimple(Animatable* oldAnim, Animatable* newAnim);
    // Sub-animatables first, then the references on oldAnim, except those of excluded.
    virtual void TransferRefs(Animatable* oldAnim, Animatable* newAnim, ReferenceMaker* excluded);
    // The host's transfer of every reference, old deleted when free, then 258 and 80
    // (overridable).
    virtual void TransferAndDelete(Animatable* oldAnim, Animatable* newAnim);
    virtual void TransferSubAnimRefs(Animatable* oldAnim, Animatable* newAnim);
    // maker's reference index becomes target, then 258 and 80 from target.
    virtual void ReplaceRefAndNotify(ReferenceMaker* maker, ReferenceTarget* target, int index);
    // newAnim's custom attributes are replaced by oldAnim's, then TransferRefsSimple.
    virtual void TransferWithCustAttribs(Animatable* oldAnim, Animatable* newAnim);
    // Only while the undo system holds: a restore of the current number path.
    virtual void PutPathByNumberRestore();
    virtual BOOL IsOwnerPersistRef();
    // A plain record's generic override may copy a controller of the same kind.
    virtual BOOL IsSameKindAs(Animatable* anim, Animatable* parent);
    // Change parts that never mark a record (selection, display) (overridable).
    virtual BOOL IgnoresChangeParts(PartID partMask);
    // The Modified bit: a modified record keeps its own animatable (overridable).
    virtual BOOL HoldsModifiedAnim();
    // Whether the sub-animatables of Anim may get records of their own; subIndex is the
    // child's path index - 1 (overridable).
    virtual BOOL CanOverride(int subIndex);
    // After the owning node record rebuilt its stack records (overridable).
    virtual void OnOwnerRelinked() {}
    // "\n" and GetDataText to the listener (overridable).
    virtual void PrintData();
    // The debug text (overridable).
    virtual WStr GetDataText();
    virtual int GetLastOperation() { return LastOperation; }
    virtual void SetUnsavedInt(int value) { UnsavedInt = value; }
    virtual int GetUnsavedInt() { return UnsavedInt; }
    // The record's type name for dumps and error reports (overridable; string 210 "RefAnim").
    virtual WStr GetTypeName();

    // ---- RefAnimInterface ---------------------------------------------------------------------
    int GetPathSize() override { return Path.Count(); }
    void SetPathSize(int size) override;
    WStr GetPathItem(int index) override;
    void SetPathItem(int index, const WStr& item) override;
    int GetPathByNumberItem(int index) override;
    void SetPathByNumberItem(int index, int item) override;

    // ---- For the owning RefBase --------------------------------------------------------------
    // Set and cleared by the owner when it takes or drops the record.
    void SetOwner(RefBase* owner) { Owner = owner; }
    // The base data without the wrapping chunk (types wrap it in REFANIM_BASE_CHUNK).
    IOResult SaveBase(ISave* isave);
    // Generic override steps for records that fall back on them (see ApplyModContext).
    void BaseOverride(Animatable* root) { RefAnim::Override(root); }

protected:
    // Index 0 is the tracked animatable; a modifier's switches are read as they are now.
    void SetReference(int i, RefTargetHandle target) override;
    // A change message of the tracked modifier that only flipped one of its switches (on, in
    // viewports, in renders). The switches are a setting the owning node record keeps on its
    // own; they say nothing of the modifier's data, so the message marks no record. Every
    // change message of the modifier, an undo's included, refreshes the switches last seen.
    bool IsModifierSwitchChange(RefTargetHandle target, RefMessage message);
    // For records that mark changes only at a collect: the user's edit of the tracked item as
    // the host holds it takes the mark's state with it, so that undoing an edit a collect has
    // marked since takes the mark back too.
    void HoldMarkWithEdit(RefTargetHandle target, RefMessage message);
    RefBase* Owner = nullptr;
    ReferenceTarget* Anim = nullptr;
    // Sub-animatable names and numbers from the owner's root animatable down to Anim.
    NamePath Path;
    Tab<int> PathByNumber;
    BYTE OverriddenState = 0;
    int ForceOverride = 0;
    // String-table id of the last step performed; -1 before the first.
    int LastOperation = -1;
    int UnsavedInt = 0;
    // The tracked modifier's switches as last seen (1 on, 2 in viewports, 4 in renders).
    BYTE SeenModSwitches = 0;
};

// Undo record of a number-path change; does nothing once the record is gone.
class PathByNumberRestore : public RestoreObj {
public:
    explicit PathByNumberRestore(RefAnim* record);
    void Restore(int isUndo) override;
    void Redo() override;
    int Size() override { return 40; }

private:
    Tab<int> undoNumbers_;
    Tab<int> redoNumbers_;
    RefAnim* record_;
    std::uint64_t serial_;
};

// Appends to list every RefAnim among anim's dependents that tracks anim (twins when several).
void FindRefAnimsOf(Animatable* anim, Tab<RefAnim*>& list);
bool HasRefAnims(Animatable* anim);
// The global flag read by MayTransferReference; 1 only around one LocDep transfer.
void SetLocDepTransferFlag(int on);
int GetLocDepTransferFlag();

ClassDesc2* GetRefAnimDesc();
