#pragma once
// The record of lights. For a standard light it keeps sixteen settings and the projector map
// (through GenLight; a changed bit and a stored value each); for every light, the local edits
// of its exclusion list, which viewports looked through it at the last collect, and the name
// of its target node (the look-at controller's target). A local change of any of them marks it
// Modified; after a reload the record writes the stored values into the reloaded light
// (settings only where they differ), lets the viewports look through it again, and, once every
// record of the load has its node, applies the list edits to the file's list.
//
// The exclusion list is the light record's alone: it keeps what the user added to the file's
// list and what the user took off it, not the whole list, so that the file's own changes of the
// list arrive. Nodes of the record's reference are kept by their merged names (their nodes are
// merged anew at every load); other nodes, the shot's own or another reference's, as
// references. A settled copy of the list (the file's list with the edits applied, as the record
// last saw it) tells the next collect what the user changed since.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "refanim/RefAnim.h"

class ExclList;

class RefAnimStdLight : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0011, 0};
    static constexpr USHORT kChangedChunk = 0x2a;
    static constexpr USHORT kValuesChunk = 0x2b;
    static constexpr USHORT kIntsChunk = 0x2c;
    static constexpr USHORT kIsStdChunk = 0x2e;
    static constexpr USHORT kTargetChunk = 0x2f;
    static constexpr USHORT kViewsChunk = 0x30;
    // The exclusion list's edits: sub-chunks kExclFlagsSub (the flags changed, 1 byte, and
    // their local value, 1 byte), kExclAddedNameSub and kExclRemovedNameSub (one name each,
    // repeated) and kExclAddedNodesSub (the number of added nodes kept as references 2..,
    // 4 bytes). Written whenever kExclBit is set.
    static constexpr USHORT kExclEditsChunk = 0x31;
    static constexpr USHORT kExclFlagsSub = 0x01;
    static constexpr USHORT kExclAddedNameSub = 0x02;
    static constexpr USHORT kExclRemovedNameSub = 0x03;
    static constexpr USHORT kExclAddedNodesSub = 0x04;
    // More added nodes than this in a file are damaged data.
    static constexpr int kMaxAddedNodes = 1 << 16;
    // ChangedSettings bits beyond the settings' own.
    static constexpr DWORD kInt1Bit = 0x4000;
    static constexpr DWORD kInt2Bit = 0x8000;
    static constexpr DWORD kMapBit = 0x10000;
    static constexpr DWORD kExclBit = 0x20000;

    Class_ID ClassID() override { return kClassID; }
    // The light, the stored map, then the nodes added to the exclusion list from outside the
    // reference.
    int NumRefs() override { return kFirstAddedNodeRef + static_cast<int>(AddedNodes.size()); }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new record with the changed bits, the stored settings, the same map and the same list
    // edits; the rest is taken again when the copy's light is set.
    RefTargetHandle Clone(RemapDir& remap) override;
    // The base's, then the stored values from the light.
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    // The exclusion list's edits go onto the reloaded light's list, once every node of the load
    // has its record.
    void AfterOverride() override;
    // The written file holds the list as it is: the edits of nodes of the reference are its own.
    void AdoptWrittenState() override;
    // Modified means changed settings, never a kept light.
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetTypeName() override;

    DWORD GetChangedSettings() const { return ChangedSettings; }
    DWORD GetSettingValues() const { return SettingValues; }
    int GetIntSetting1() const { return IntSetting1; }
    int GetIntSetting2() const { return IntSetting2; }
    ReferenceTarget* GetStoredMap() { return StoredMap; }
    BYTE GetExclFlags() const { return ExclFlags; }
    int GetExclCount() const { return static_cast<int>(ExclNodes.size()); }
    bool IsExclCaptured() const { return ExclCaptured; }
    const std::vector<WStr>& GetAddedNames() const { return AddedNames; }
    const std::vector<WStr>& GetRemovedNames() const { return RemovedNames; }
    const std::vector<INode*>& GetAddedNodes() const { return AddedNodes; }
    bool AreExclFlagsChanged() const { return ExclFlagsChanged; }
    BYTE GetLocalExclFlags() const { return LocalExclFlags; }
    // A record read from a scene that kept the whole list rather than its edits.
    bool KeepsWholeExclList() const { return ExclWholeList; }
    int GetIsStdLight() const { return IsStdLight; }
    BYTE GetLightViews() const { return LightViews; }
    const std::optional<WStr>& GetTargetName() const { return TargetName; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    class CaptureAfterLoad;
    static constexpr int kFirstAddedNodeRef = 2;

    void Capture();
    void CaptureSettings(Animatable* light);
    void CaptureExcl(Animatable* light);
    void CaptureTargetName(Animatable* light);
    void CheckSettings(bool full);
    void CheckMap();
    void CheckExcl();
    void CheckLightViews();
    void MarkModifiedOnce();
    void MarkChanged(DWORD bit);

    // ---- The exclusion list (RefAnimStdLightExcl.cpp)
    // The merged name of a listed node of the record's own reference; nothing for other nodes.
    std::optional<WStr> OwnName(INode* node);
    // The node of the reference that has that merged name now, or null.
    INode* OwnNode(const WStr& name);
    // A node the user put into the list, or took off it, since the settled copy; true when
    // the edits changed.
    bool NoteAdded(INode* node);
    bool NoteRemoved(INode* node);
    // Edits that the file's list (the settled copy, just captured) now agrees with are dropped.
    void DropEditsTheFileHas();
    // The edits onto list.
    void ApplyExclEdits(ExclList* list);
    // The reloaded light's list becomes the settled copy; with edits (or a whole old list) the
    // record waits for AfterOverride.
    void AdoptExcl(Animatable* found);
    void AppendAddedNode(INode* node);
    // Drops empty and repeated entries of the added nodes; their references are renumbered.
    void CompactAddedNodes();
    bool HasExclEdits() const;
    IOResult SaveExclEdits(ISave* isave);
    IOResult LoadExclEdits(ILoad* iload);

    DWORD ChangedSettings = 0;
    DWORD SettingValues = 0;
    int IntSetting1 = 0;
    int IntSetting2 = 0;
    ReferenceTarget* StoredMap = nullptr;
    // The settled copy of the exclusion list: its flags, and its nodes with their host serials
    // (a node freed meanwhile never compares equal).
    BYTE ExclFlags = 0;
    std::vector<std::pair<INode*, std::uint64_t>> ExclNodes;
    // Not saved: set by every capture of the exclusion list, clear after construction and Load.
    bool ExclCaptured = false;
    // The local edits of the exclusion list (saved).
    std::vector<WStr> AddedNames;
    std::vector<WStr> RemovedNames;
    std::vector<INode*> AddedNodes;
    bool ExclFlagsChanged = false;
    BYTE LocalExclFlags = 0;
    // Set by a Load that found kExclBit without the edits (a scene of a version that kept the
    // whole list): the record keeps its old light and copies that list at the next reload,
    // then keeps edits as every record does.
    bool ExclWholeList = false;
    // From the adoption of a reloaded light to the AfterOverride of its load.
    bool ExclPending = false;
    std::optional<WStr> TargetName;
    int IsStdLight = 0;
    BYTE LightViews = 0;
};

ClassDesc2* GetRefAnimStdLightDesc();
