#pragma once
// The helper object that stands for one reference in the scene. It carries the reference's
// settings in its parameter block and owns, through host references, the records of what the
// reference merged: references in order 0 the parameter block, 1 the scene's material library
// (held only while a merge runs), then the RefNode records, the RefMaterial records and the
// merged layers. A record in one of its slots has the helper as its Helper; a record that
// leaves a slot has none.

#include "core/classids.h"
#include "core/classnames.h"
#include "core/stringtab.h"
#include "helper/TorvanesHelperInterface.h"
#include "helper/nestedrefs.h"
#include "sdk/filetime.h"
#include "sdk/matrix3.h"
#include "sdk/object.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

#include <vector>

class ClassDesc2;
class IParamBlock2;
class Mtl;
class ParamBlockDesc2;
class RefAnim;
class RefBase;
class RefMaterial;
class RefNode;
class StagedFile;
class INode;
struct MergedLayer;

// Parameters of the block "TorvanesHelper_Parameters" (block 0).
enum TorvanesHelperParam : ParamID {
    kHelperActive = 0,
    kHelperFileName = 1,
    kHelperProxyFileName = 2,
    kHelperUseProxyInViewport = 3,
    kHelperUseProxyInRender = 4,
    kHelperUseNamePrefix = 5,
    kHelperPersistRef = 6,
    kHelperReloadIfChanged = 7,
    kHelperSelectedInManager = 8,
    kHelperOther = 9,
    kHelperHideDuplicatedNamesWarning = 10,
    kHelperOverlay = 11,
    kHelperPersistReloadType = 12,
};

// A layer the reference merged, and its name in the referenced file.
struct RefLayer {
    ReferenceTarget* Layer = nullptr;
    WStr Name;
};

// A layer the user renamed: its name in the referenced file, the name the user gave it (without
// the prefix), and whether that name is used without the helper's prefix.
struct RenamedLayer {
    WStr OldName;
    WStr NewName;
    int NoPrefix = 0;
};

class TorvanesHelper : public HelperObject, public TorvanesHelperInterface {
public:
    // loading: the host creates the helper to read it from a scene file or a merged file.
    explicit TorvanesHelper(BOOL loading);
    ~TorvanesHelper() override;

    Class_ID ClassID() override { return TORVANESHELPER_CLASS_ID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    // The helper takes no part in animation copying.
    BOOL CanCopyAnim() override { return FALSE; }

    // ---- Host operations -------------------------------------------------------------------
    // One sub-animatable and one parameter block: the block, whatever the index.
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i, bool localized = true) override { return WStr(L"pblock"); }
    int SubNumToRefNum(int subNum) override { return 0; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return ParamBlock; }
    IParamBlock2* GetParamBlockByID(BlockID id) override;

    using HelperObject::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override;
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
    void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;
    CreateMouseCallBack* GetCreateMouseCallBack() override;
    Interval ObjectValidity(TimeValue t) override { return FOREVER; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    // While the reference persists in the scene, or no unload, save or duplicate runs, every
    // reference counts; otherwise a record counts only while it holds overrides.
    BOOL IsRealDependency(ReferenceTarget* target) override;

    // ---- Records -----------------------------------------------------------------------------
    // A new node record for node in a new last slot (made with reference messages off).
    RefNode* AddRefNode(INode* node);
    void AddRefMaterial(Mtl* material);
    // A node record for a node that a RefAnim record made; null when the node has one, and for
    // a helper's node (refused with a listener line). With a name the record takes it as its
    // merged and its local name (the name bit set, undoable).
    RefNode* AddRefNodeForNode(INode* node, const wchar_t* name);
    int NumRefNodes() const { return RefNodes.Count(); }
    RefNode* GetRefNode(int i) const;
    int NumRefMaterials() const { return RefMaterials.Count(); }
    RefMaterial* GetRefMaterial(int i) const;

    // The RefAnim records to call after every record of a load was overridden.
    void AppendRefAnim(RefAnim* record);
    const Tab<RefAnim*>& GetRefAnims() const { return RefAnims; }
    void ClearRefAnims() { RefAnims.ZeroCount(); }

    // The stamp of the cached local-dependency answers: one more per collect pass.
    int GetCollectStamp() const { return CollectStamp; }
    void IncrementCollectStamp() { ++CollectStamp; }

    // Names of referenced nodes that the user deleted.
    const WStrTab& GetNodesToDelete() const { return NodesToDelete; }
    // Notes the record's merged node name among the nodes to delete and drops the record from
    // its slot (the slot stays, empty). Undoable while holding.
    void MarkRefNodeDeleted(RefNode* record);
    // Removes every entry equal to name. Undoable while holding.
    void RemoveNodeToDelete(const WStr& name);

    // ---- The script mixin "TorvanesHelper" (operations of one reference) --------------------
    // Unload, then load; answers the load's answer.
    // Unloads and loads again; a loaded reference whose file does not read as a scene stays as
    // it is (reported, answers 0).
    int Reload() override;
    // Unloads and loads whatever the file holds: for a file name or proxy switch, where the
    // reference follows the file the user named. staged, when it is a copy of that file, is
    // what the load merges.
    int ReloadFile(StagedFile* staged = nullptr);
    int Unload() override;
    // Makes the content local for good; the helper and its node go. Answers 1.
    int Merge() override;
    // Drops the content and the records; the helper stays.
    int Dismiss() override;
    // Dismiss, then load; answers the load's answer.
    int Reset() override;
    // SaveAs over the file in use; answers what SaveAs answers.
    int Overwrite() override;
    // Saves the reference's content under fileName; 1 when saved, else 0.
    int SaveAs(const WStr& fileName) override;
    void PrintData(int mode) override;
    int Action(int index, ReferenceTarget* ref) override;
    Tab<INode*> GetNodes() override;
    void ShowDupNames() override;
    int NumRefNodesForScript() override { return RefNodes.Count(); }
    ReferenceTarget* GetRefNodeForScript(int index) override;
    int NumRefMaterialsForScript() override { return RefMaterials.Count(); }
    ReferenceTarget* GetRefMaterialForScript(int index) override;

    // ---- Operations the load, unload, save and layer code share ------------------------------
    // "Name: ..." and the list counts, for error reports.
    WStr GetSummary();
    // Whether a render start or end must reload this reference (proxy choices differ).
    BOOL NeedsProxySwap();
    // The full path of the file in use (the proxy file when UseProxyInViewport is on).
    WStr GetActiveFilePath();
    int GetSelectedInManager();
    // The node events the host gathered (group changes) reach the records now instead of at
    // the host's next idle point: a script that groups and saves at once never reaches that
    // point before the collect. One watch gathers them for every reference, each event once.
    void DeliverNodeEvents();
    // Every record collects its state (materials first), the renamed layers are recorded and
    // the collect stamp advances.
    void CollectRecords();
    // Every node record puts back what its collect for a save changed.
    void RestoreRecordStates();
    // The reset of this reference's records by the reset mask (references mode of the advanced
    // reset); with the material bit the material records of which a node of a chosen category
    // uses the material, with the layer bit also the renamed and merged layers, with the
    // deleted-nodes bit the names of the deleted nodes. Answers 1.
    int ResetRecords(DWORD mask);
    // Notes the layers whose current name differs from the expected one.
    void RecordRenamedLayers(const WStr& prefix);
    // Placeholders in place of the node's object, transform controller and material.
    void ReplaceWithPlaceholders(INode* node, const Matrix3& tm);
    // The layers of one merge: names, prefixes, hierarchy, RefLayers.
    void UpdateMergedLayers(Tab<MergedLayer*>& layers);
    // Drops the records without overrides (and null entries) before a load.
    void ReleaseUnusedRefNodes();
    void ReleaseUnusedRefMaterials();
    // Drops RefLayers entries that are null, have no layer or no name.
    void PruneRefLayers();

    // ---- State the operations read and write --------------------------------------------------
    int IsLoaded() const { return Loaded; }
    void SetLoaded(int loaded) { Loaded = loaded; }
    // Whether the scene file that brought the helper in was saved while it was not loaded: the
    // scene holds none of its content, even with Persist in Scene on.
    bool WasSavedUnloaded() const { return SavedUnloaded; }
    void ForgetSavedUnloaded() { SavedUnloaded = false; }
    const FILETIME& GetFileTime() const { return FileTime; }
    void SetFileTime(const FILETIME& time) { FileTime = time; }
    // Whether the next load that reads the file reads another one than the last load did: the
    // user switched the reference to another file (its name, or the proxy in use).
    bool IsFileSwitched() const { return FileSwitched; }
    void SetFileSwitched(bool switched) { FileSwitched = switched; }
    // Loaded without content: the last load could not read the file (not saved; the next load
    // decides again).
    bool IsContentUnread() const { return ContentUnread; }
    void SetContentUnread(bool unread) { ContentUnread = unread; }
    int GetNestedProxySwap() const { return NestedProxySwap; }
    void SetNestedProxySwap(int on) { NestedProxySwap = on; }
    // Made only to be written into a file (a nested reference kept by a reference's Overwrite or
    // Save As): no reference of the scene, in none of the lists of the scene's helpers and in
    // no row of the manager. Not saved: the written file holds an ordinary helper.
    bool IsMadeForWrite() const { return MadeForWrite; }
    void SetMadeForWrite();
    // While the helper holds the scene's material library (reference 1, during a merge), the
    // first count entries stay and those after them leave again whenever the library reports
    // a structure change (0: every entry leaves).
    void SetHeldLibraryKept(int count) { HeldLibraryKept = count; }
    int GetAccessorEnabled() const { return AccessorEnabled; }
    void SetAccessorEnabled(int on) { AccessorEnabled = on; }
    int GetPrefixApplied() const { return PrefixApplied; }
    void SetPrefixApplied(int on) { PrefixApplied = on; }
    IParamBlock2* GetBlock() const { return ParamBlock; }
    Tab<RefLayer*>& EditRefLayers() { return RefLayers; }
    Tab<RenamedLayer*>& EditRenamedLayers() { return RenamedLayers; }
    WStrTab& EditNodesToDelete() { return NodesToDelete; }
    // The reference index of RefLayers entry k.
    int LayerRefIndex(int k) const { return FirstLayerRef() + k; }
    // The reference index of RefNodes entry i and of RefMaterials entry j.
    int NodeRefIndex(int i) const { return FirstNodeRef() + i; }
    int MaterialRefIndex(int j) const { return FirstMaterialRef() + j; }
    // Empties the RefNodes and RefMaterials lists after their references were deleted.
    void ClearRecordLists();

    // The references the last load found nested in the file and merged into this one.
    const std::vector<NestedReference>& GetNestedReferences() const { return NestedReferences; }
    std::vector<NestedReference>& EditNestedReferences() { return NestedReferences; }
    // Whether that list is the last load's as this version notes it (so an empty one means the
    // file nested nothing): not for a helper read from a shot written before the list was kept,
    // until it loads again.
    bool NestedReferencesListed() const { return NestedListed; }
    void SetNestedReferencesListed(bool listed) { NestedListed = listed; }
    // The files of those nested references, at every depth.
    std::vector<WStr> GetNestedFiles() const;

    // ---- Scene answers -----------------------------------------------------------------------
    // The name of the helper's node, "" without one.
    WStr GetNodeName();
    // GetNodeName while UseNamePrefix is on, else "".
    WStr GetNamePrefix();
    // The top node above the helper's node; null without a node.
    INode* GetSceneRoot();
    // Whether the helper lies outside the scene's own hierarchy (under another root).
    BOOL IsNested();
    // Parameter id of the block at time 0; 0 without a block.
    int GetIntParam(ParamID id);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // The slot index of the first node record, material record and layer.
    int FirstNodeRef() const { return 2; }
    int FirstMaterialRef() const { return 2 + RefNodes.Count(); }
    int FirstLayerRef() const { return 2 + RefNodes.Count() + RefMaterials.Count(); }
    // Gives a record leaving a slot no helper and one entering it this one.
    void TakeRecord(RefBase* old, RefBase* record);
    // A block that only knows ReloadIfChanged gets a matching PersistReloadType.
    void AlignPersistReloadType();
    // Writes the content to fileName (Save As, Overwrite); ownFile: the file is the reference's
    // own, which other references reading it do not keep it from writing.
    int WriteContent(const WStr& fileName, bool ownFile);

    int PrefixApplied = 0;
    FILETIME FileTime{};
    int Loaded = 0;
    bool SavedUnloaded = false;
    bool ContentUnread = false;
    bool FileSwitched = false;
    int NestedProxySwap = 0;
    bool MadeForWrite = false;
    Tab<RenamedLayer*> RenamedLayers;
    Tab<RefAnim*> RefAnims;
    int CollectStamp = 0;
    IParamBlock2* ParamBlock = nullptr;
    Tab<RefNode*> RefNodes;
    Tab<RefMaterial*> RefMaterials;
    Tab<RefLayer*> RefLayers;
    int AccessorEnabled = 1;
    WStrTab NodesToDelete;
    ReferenceTarget* SceneMaterials = nullptr;
    std::vector<NestedReference> NestedReferences;
    bool NestedListed = true;
    int HeldLibraryKept = 0;
};

ClassDesc2* GetTorvanesHelperDesc();
// The helper that node's object is, or null.
TorvanesHelper* GetTorvanesHelperOf(INode* node);
// The descriptor of the helper's parameter block.
ParamBlockDesc2* GetTorvanesHelperParamsDesc();
