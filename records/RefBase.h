#pragma once
// RefBase: the record of one referenced scene item (a node or a material), the common base of
// RefNode and RefMaterial and a registered class of its own that the host can create for
// loading and cloning.
//
// The record holds its scene item (the target) as reference 0 and owns the RefAnim records of
// the item's tracked animatables as references 1..n (entry i of RefAnims is reference i + 1;
// entries may be null until a purge compacts the list). It attaches itself to the target as a
// property (id 0x8663dfa6), so that the item finds its record, keeps a snapshot of the target's
// sub-animatable tree (SubAnimSnapshot) and drives the collect, override, update and reset passes
// over its records. A failing RefAnim ends a pass with a MAXException naming the step and the
// record; the subclasses add their own context and rethrow.
//
// Path arguments (a name path and a number path from the root animatable) are values: a record
// made from them keeps its own copies.

#include <vector>

#include "core/classids.h"
#include "core/classnames.h"
#include "records/SubAnimSnapshot.h"
#include "refanim/RefAnim.h"
#include "sdk/fp.h"
#include "sdk/reference.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class ClassDesc2;
class INode;
class TorvanesHelper;
struct NotifyInfo;

// The property id under which a record hangs in its item's property list.
constexpr DWORD REFBASE_PROPERTY_ID = 0x8663dfa6;
// Saved data: the version stamp every record family writes first, and the RefAnims count.
constexpr USHORT REFBASE_STAMP_CHUNK = 0x0000;
constexpr USHORT REFBASE_REFANIMS_CHUNK = 0x0022;
constexpr float REFBASE_VERSION_STAMP = 10701.0f;
// The most entries a record's list of references may have. A saved count above it is corrupt
// data, and a record that has more is not saved (it could not be loaded again).
constexpr int REFBASE_MAX_LIST_COUNT = 1 << 20;
// The snapshot walk that makes records stops below this many levels.
constexpr int REFBASE_MAX_BUILD_DEPTH = 99;

// The script mixin "RefBase".
class RefBaseInterface : public FPMixinInterface {
public:
    static constexpr Interface_ID kID{0x9663dfa6, 0x4f273883};
    enum FunctionIDs : FunctionID { kNumRefAnims = 0, kGetRefAnim };

    // Null entries included.
    virtual int NumRefAnims() = 0;
    // index is 0-based; null outside the list.
    virtual ReferenceTarget* GetRefAnim(int index) = 0;

    FPInterfaceDesc* GetDesc() override;
    // A call of GetRefAnim without its argument raises the host's out-of-range error.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class RefBase : public ReferenceTarget, public AnimProperty, public RefBaseInterface {
public:
    // An empty record (the host creates it to read it from a scene file, or to clone).
    explicit RefBase(BOOL loading = FALSE);
    // Unregisters a pending rebuild, drops all references, frees the snapshot.
    ~RefBase() override;

    // ---- Host operations -------------------------------------------------------------------
    using ReferenceTarget::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override;
    Class_ID ClassID() override { return REFBASE_CLASS_ID; }
    SClass_ID SuperClassID() override { return REFBASE_SUPERCLASS_ID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    int NumSubs() override { return 0; }
    int NumRefs() override { return 1 + RefAnims.Count(); }
    RefTargetHandle GetReference(int i) override;
    BOOL MayTransferReference(int i) override { return FALSE; }
    // A walk over dependents that reaches a record stops there (the helper behind it is not
    // reported).
    int DoEnumDependentsImpl(DependentEnumProc* proc) override { return 0; }
    // The host's per-target dependency query is the record's DependsOnTarget.
    BOOL IsRealDependency(ReferenceTarget* target) override { return DependsOnTarget(target); }
    // Structure changes of the target re-match the snapshot; the query 0x8663dfa8 from one of
    // the record's own references is answered with the target. Always answers REF_STOP.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // to gets from's count of null entries and remap's clones of the entries with overrides.
    void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    // A corrupt or negative count is a load error that leaves the record empty.
    IOResult Load(ILoad* iload) override;
    // References of old content are never moved onto a record.
    BOOL AcceptsTransferredRefs() override { return FALSE; }

    // ---- The property part: found under REFBASE_PROPERTY_ID, never deleted with the list ----
    BOOL DontDelete() override { return TRUE; }
    DWORD ID() override { return REFBASE_PROPERTY_ID; }

    // ---- The record's own operations (overridden by RefNode and RefMaterial) -----------------
    // Whether a reset by mask concerns r (true in the base).
    virtual BOOL AnimMatchesMask(RefAnim* r, DWORD mask) { return TRUE; }
    // Whether this override leaves r's animatable as merged (false in the base); r keeps its
    // override for a later one.
    virtual bool HoldsBackOverride(RefAnim* r) { return false; }
    // Before the content leaves: re-match a pending structure change, collect every RefAnim.
    virtual void Collect();
    // The baseline of the item's current values (nothing in the base).
    virtual void StoreCurrentValues() {}
    // Busy, OverrideRefAnims, not busy.
    virtual void Override();
    // Binds the record to a newly merged item and re-applies its overrides.
    virtual void Update(ReferenceTarget* item);
    // Collect when the target is set.
    virtual void Recollect();
    // Puts back what Collect changed for a save (nothing in the base).
    virtual void RestoreState() {}
    // After an Overwrite wrote the item as it is now: every RefAnim adopts the written state.
    virtual void AdoptWrittenState();
    // Drops the overrides that mask selects; a record renewed in the current operation (its
    // stamp is the operation counter) is left alone.
    virtual void Reset(DWORD mask);
    // Applies the reference's name prefix to the item (nothing in the base).
    virtual void SetName(const WStr& prefix) {}
    // The helper's name prefix; empty without helper.
    virtual WStr GetNamePrefix();
    ReferenceTarget* GetTarget() const { return Target; }
    TorvanesHelper* GetHelper() const { return Helper; }
    // Whether any RefAnim holds an override.
    virtual BOOL HasOverrides();
    // Whether the helper's reference is nested in another; false without helper.
    virtual BOOL IsOutOfScene();
    // Where the RefAnim paths begin: the target.
    virtual Animatable* GetRootAnim() { return Target; }
    // The listener dump; full 1 also dumps every RefAnim.
    virtual void PrintData(int full);
    // "RefAnims: " and the count.
    virtual WStr GetDataString();
    // With keep 0, drops the RefAnims that hold no override and compacts the list.
    virtual void PurgeRefAnims(int keep);
    // The record's type name for dumps and error reports (string 24 "RefBase").
    virtual WStr GetTypeName();
    // The host's per-target dependency query: while no busy operation runs (or the reference
    // persists in the scene) every reference counts; during an unload, save or duplicate the
    // target does not, and a RefAnim only while it holds an override.
    virtual BOOL DependsOnTarget(ReferenceTarget* target);

    // ---- RefBaseInterface ---------------------------------------------------------------------
    int NumRefAnims() override { return RefAnims.Count(); }
    ReferenceTarget* GetRefAnim(int index) override;

    // ---- Record lists ------------------------------------------------------------------------
    // Set by the helper when it takes the record; null until then.
    void SetHelper(TorvanesHelper* helper) { Helper = helper; }
    // A new last entry, made with reference messages off.
    void AppendRefAnim(RefAnim* r);
    Tab<RefAnim*> GetRefAnims() { return RefAnims; }
    // Drops (entry stays, null) every record whose paths begin with names and numbers,
    // except spare. Empty paths match every record.
    void RemoveRefAnimsUnder(const NamePath& names, const Tab<int>& numbers,
                             RefAnim* spare = nullptr);
    // The record of this owner that tracks anim through exactly these numbers, or null.
    RefAnim* FindRefAnim(Animatable* anim, const Tab<int>& numbers);
    // A new record from the factory, owned, with copies of the paths and the state, its
    // animatable set; null when the factory makes none or a record of another type code.
    // Not appended. Failures throw a MAXException ("Error setting anim while creating RefAnim").
    RefAnim* CreateRefAnim(int code, Animatable* anim, NamePath names, Tab<int> numbers,
                           BYTE state);
    // A record of r's type code for r's animatable and paths, state 0.
    RefAnim* RecreateRefAnim(RefAnim* r);
    // CreateRefAnim with the classifier's code for anim under parent.
    RefAnim* CreateClassifiedRefAnim(Animatable* anim, Animatable* parent, NamePath names,
                                     Tab<int> numbers, BYTE state);
    // One Replaced record for anim (of its code when the code has 0x80000, else plain).
    void AddRefAnim(Animatable* anim, Animatable* parent, NamePath names, Tab<int> numbers,
                    BOOL removeFirst);
    // A Modified record for an animatable the user changed locally.
    void AddLocalRefAnim(Animatable* anim, NamePath names, Tab<int> numbers);
    // Replaced records for a replaced subtree; with allowEmpty an empty slot that the user
    // emptied gets a record without animatable.
    void AddRefAnimsForSubTree(Animatable* anim, Animatable* parent, NamePath names,
                               Tab<int> numbers, BOOL removeFirst, BOOL allowEmpty);
    // A new snapshot, creating the records of the tracked animatables.
    void BuildSubAnimTree();
    // A new snapshot, no records made.
    void RefreshSubAnimTree();
    // A new snapshot once the scene file being read is loaded whole: the target may get its own
    // references back after the record, and a snapshot taken before them lacks their places.
    void RefreshSubAnimTreeAfterLoad(ILoad* iload);
    // Re-matches the snapshot against the live tree, then refreshes it.
    void ResyncSubAnims();
    // The one-shot callback of broadcast 57255 registered during a load.
    static void OnSubAnimsChanged(void* param, NotifyInfo* info);
    // The snapshot root; none before the first snapshot.
    SubAnimSnapshot::Node GetSubAnimTree() const { return SubAnimTree.Root(); }
    // Every record not marked Removed whose numbers begin with prefix + [from] gets to at
    // that level.
    void RenumberRefAnims(const std::vector<int>& prefix, int from, int to);
    // Puts back a snapshot kept for undo and redo.
    void RestoreSubAnimTree(const SubAnimSnapshot& kept) { SubAnimTree.Assign(kept); }

    // ---- Passes ------------------------------------------------------------------------------
    void CollectRefAnims();
    void OverrideRefAnims();
    // Throws a MAXException: message, "\n", r's debug text (or its type name), and "\n\n" with
    // the inner message when inner is a host exception.
    [[noreturn]] void ReportRefAnimError(RefAnim* r, const WStr& message,
                                         const MAXException* inner);
    // The helper's PersistRef parameter at time 0; 0 without helper.
    int IsPersistRef();
    // Hands the helper's node table to every RefAnim (OnHelperEvent).
    virtual void ApplyNodeTable(Tab<INode*>& nodes);

    int IsBusy() const { return Busy; }
    int IsRebuildPending() const { return RebuildPending; }
    int IsResyncPending() const { return ResyncPending; }
    void SetResyncPending(int on) { ResyncPending = on; }

protected:
    // A path as the walks build it: owned names, numbers of the same length.
    struct WalkPath {
        std::vector<WStr> names;
        std::vector<int> numbers;
        // Where the walk that builds records reads the names it has put off, one per level while
        // it runs (other walks name every level at once and leave this empty). A level's name is
        // read only when a record is made at or below it.
        struct NameSource {
            Animatable* anim;
            Animatable* parent;
            int tabIndex;
            bool read;
        };
        std::vector<NameSource> sources;
        // Reads the names put off so far.
        void ReadNames();
        WalkPath Plus(const WStr& name, int number) const;
        // Extends this path in place for the length of a scope; a walk of a whole tree takes
        // one path instead of a copy per node.
        class Step {
        public:
            Step(WalkPath& path, const WStr& name, int number) : path_(path) {
                path_.names.push_back(name);
                path_.numbers.push_back(number);
            }
            ~Step() {
                path_.names.pop_back();
                path_.numbers.pop_back();
            }
            Step(const Step&) = delete;
            Step& operator=(const Step&) = delete;

        private:
            WalkPath& path_;
        };
        // Copies for the record operations.
        NamePath NameTab() const;
        Tab<int> NumberTab() const;
    };

    // Index 0 moves the property marker and refreshes the snapshot in the idle state; the
    // RefAnims entries keep the owner invariant. Out-of-range indices are ignored.
    void SetReference(int i, RefTargetHandle target) override;
    // The snapshot walks (RefBaseSubAnims.cpp).
    void BuildSubAnimNode(SubAnimSnapshot& snap, int parentPlace, Animatable* anim,
                          Animatable* parent, WalkPath& path, int pseudoIndex);
    void RefreshSubAnimNode(SubAnimSnapshot& snap, int parentPlace, Animatable* anim,
                            Animatable* parent, int pseudoIndex, int depth);
    void MatchSubAnimTree(SubAnimSnapshot::Node node, Animatable* parent, const WalkPath& path,
                          int pseudoIndex);
    // The two custom-attribute cases of the re-match: one attribute more or one less.
    void MatchInsertedAttribute(SubAnimSnapshot::Node node, Animatable* parent,
                                const WalkPath& path, int pseudoIndex, int live);
    void MatchRemovedAttribute(SubAnimSnapshot::Node node, Animatable* parent, const WalkPath& path,
                               int pseudoIndex, int live);
    // A CAT rig node's layers with one layer more or one less (RefBaseRigLayers.cpp); false
    // when the change is another one, left to the re-match of a listed controller.
    bool MatchRigLayers(SubAnimSnapshot::Node node, Animatable* parent, const WalkPath& path,
                        int pseudoIndex, int live);
    void AddRefAnimsForSubTreeAt(Animatable* anim, Animatable* parent, const WalkPath& path,
                                 BOOL removeFirst, BOOL allowEmpty);
    void FreeSubAnimTree();
    // Base data chunks (stamp not included) for the subclasses' own sequences.
    IOResult SaveRefAnimsCount(ISave* isave);
    // Reads the count chunk that iload just opened; a bad count is IO_ERROR.
    IOResult LoadRefAnimsCount(ILoad* iload);
    // Sets RefAnims to count null entries (the host's reference restore fills them).
    void SetRefAnimsCountForLoad(int count);
    // Registers OnSubAnimsChanged for 57255 once (RebuildPending).
    void RequestRebuildAtOperationEnd();
    void CancelRebuildRequest();
    // The query 0x8663dfa8: writes Target through the pointer that partID carries, when the
    // sender is one of the record's own references and the pointer is set.
    void AnswerTargetQuery(RefTargetHandle sender, PartID partID);
    // The structure messages from the target (0xFA, 0x102 and the forward of 213/214).
    void OnTargetStructureChanged(PartID partID);

    TorvanesHelper* Helper = nullptr;
    ReferenceTarget* Target = nullptr;
    Tab<RefAnim*> RefAnims;
    SubAnimSnapshot SubAnimTree;
    int Busy = 0;
    int RebuildPending = 0;
    int ResyncPending = 0;
    // Set by a re-match that changed the records of a custom-attribute container.
    bool AttributesRematched = false;
};

// The record attached to anim (by its property), whatever its class; null when it has none.
RefBase* GetRefBaseOf(Animatable* anim);

ClassDesc2* GetRefBaseDesc();

// Reads a 32-bit count from the open chunk: IO_ERROR when it cannot be read, is negative or
// exceeds limit.
IOResult ReadRecordCount(ILoad* iload, int limit, int& count);
// A pointer as the dumps print it: the low 32 bits of the address as a signed number.
int AddressNumber(const void* p);
// The text of one number formatted with fmt (a format of the system's own, never a name).
WStr FormatNumber(const wchar_t* fmt, int value);
