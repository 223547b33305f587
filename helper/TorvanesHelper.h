#pragma once
// The helper object that stands for one reference in the scene. It carries the reference's
// settings in its parameter block and owns, through host references, the records of what the
// reference merged: references in order 0 the parameter block, 1 the scene's material library
// (held only while a merge runs), then the RefNode records, the RefMaterial records and the
// merged layers. A record in one of its slots has the helper as its Helper; a record that
// leaves a slot has none.

#include "core/classids.h"
#include "core/classtable.h"
#include "core/stringtab.h"
#include "sdk/object.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class ClassDesc2;
class IParamBlock2;
class Mtl;
class ParamBlockDesc2;
class RefAnim;
class RefBase;
class RefMaterial;
class RefNode;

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

// A layer the reference merged, and its name.
struct RefLayer {
    ReferenceTarget* Layer = nullptr;
    WStr Name;
};

class TorvanesHelper : public HelperObject {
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

    int NumRefs() override;
    RefTargetHandle GetReference(int i) override;
    // While the reference persists in the scene, or no unload, save or duplicate runs, every
    // reference counts; otherwise a record counts only while it holds overrides.
    BOOL IsRealDependency(ReferenceTarget* target) override;

    // ---- Records -----------------------------------------------------------------------------
    // A new node record for node in a new last slot (made with reference messages off).
    RefNode* AddRefNode(INode* node);
    void AddRefMaterial(Mtl* material);
    // A node record for a node that a RefAnim record made; null when the node has one. With a
    // name the record takes it as its merged and its local name (the name bit set, undoable).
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

    int PrefixApplied = 0;
    Tab<RefAnim*> RefAnims;
    int CollectStamp = 0;
    IParamBlock2* ParamBlock = nullptr;
    Tab<RefNode*> RefNodes;
    Tab<RefMaterial*> RefMaterials;
    Tab<RefLayer*> RefLayers;
    int AccessorEnabled = 1;
    WStrTab NodesToDelete;
    ReferenceTarget* SceneMaterials = nullptr;
};

ClassDesc2* GetTorvanesHelperDesc();
// The descriptor of the helper's parameter block.
ParamBlockDesc2* GetTorvanesHelperParamsDesc();
