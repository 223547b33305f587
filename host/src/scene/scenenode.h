#pragma once
// The stand-in's scene node: the one implementation of INode (the scene root and the roots of
// external-reference trees included).

#include <vector>

#include "sdk/assetuser.h"
#include "sdk/inode.h"
#include "src/scene/nodeprops.h"

namespace host {

class NodeInterfaces;

class SceneNode final : public INode {
public:
    enum class Kind { Ordinary, SceneRoot, XRefTreeRoot };
    explicit SceneNode(Kind kind = Kind::Ordinary);
    ~SceneNode() override;

    // ---- Animatable ---------------------------------------------------------------------------
    void GetClassName(WStr& s, bool localized = true) const override;
    int NumSubs() override { return NODE_NUM_SUBS; }
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i, bool localized = true) override;
    int SubNumToRefNum(int subNum) override;
    BOOL CanAssignController(int subNum) override;
    BOOL AssignController(Animatable* control, int subNum) override;
    BOOL CanDeleteSubAnim(int i) override;
    void DeleteSubAnim(int i) override;
    // The skin-pose, display, layer and global-illumination interfaces (ordinary nodes only).
    BaseInterface* GetInterface(Interface_ID id) override;
    using INode::GetInterface;

    // ---- References ---------------------------------------------------------------------------
    int NumRefs() override { return NODE_NUM_REFS; }
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // The node's own data (name, stored transform, display and group flags, object offset,
    // user properties, visibility values); references and links are the scene file's.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    // ---- INode --------------------------------------------------------------------------------
    const wchar_t* GetName() override { return name_.data(); }
    void SetName(const wchar_t* name) override;
    ULONG GetHandle() override { return handle_; }

    INode* GetParentNode() override { return parent_; }
    BOOL IsRootNode() override { return kind_ != Kind::Ordinary; }
    int NumberOfChildren() override { return static_cast<int>(Children().size()); }
    INode* GetChildNode(int i) override;
    void AttachChild(INode* child, int keepTM = 1) override;
    void Detach(TimeValue t, int keepTM = 1) override;

    Object* GetObjectRef() override;
    void SetObjectRef(Object* obj) override;
    Object* GetObjOrWSMRef() override { return object_; }
    ObjectState EvalWorldState(TimeValue t) override;

    Control* GetTMController() override { return tmControl_; }
    BOOL SetTMController(Control* control) override;
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) override;
    void SetNodeTM(TimeValue t, Matrix3& tm) override;
    Matrix3 GetParentTM(TimeValue t) override;
    Point3 GetObjOffsetPos() override { return offsetPos_; }
    void SetObjOffsetPos(Point3 p) override;
    Quat GetObjOffsetRot() override { return offsetRot_; }
    void SetObjOffsetRot(Quat q) override;
    ScaleValue GetObjOffsetScale() override { return offsetScale_; }
    void SetObjOffsetScale(ScaleValue sv) override;
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) override;
    BOOL GetTransformLock(int type, int axis) override;
    void SetTransformLock(int type, int axis, BOOL onOff) override;

    Mtl* GetMtl() override { return mtl_; }
    void SetMtl(Mtl* mtl) override;
    DWORD GetWireColor() override { return wireColor_; }
    void SetWireColor(DWORD color) override;
    void Hide(BOOL onOff) override;
    int IsHidden(DWORD hflags = 0, BOOL forRenderer = FALSE) override { return hidden_; }
    void Freeze(BOOL onOff) override;
    int IsFrozen() override { return frozen_; }
    int Selected() override { return selected_; }

    BOOL IsGroupMember() override { return HasGroupFlag(kGroupMember); }
    BOOL IsGroupHead() override { return HasGroupFlag(kGroupHead); }
    BOOL IsOpenGroupMember() override { return HasGroupFlag(kGroupMemberOpen); }
    BOOL IsOpenGroupHead() override { return HasGroupFlag(kGroupHeadOpen); }
    void SetGroupMember(BOOL b) override { SetGroupFlag(kGroupMember, b); }
    void SetGroupHead(BOOL b) override { SetGroupFlag(kGroupHead, b); }
    void SetGroupMemberOpen(BOOL b) override { SetGroupFlag(kGroupMemberOpen, b); }
    void SetGroupHeadOpen(BOOL b) override { SetGroupFlag(kGroupHeadOpen, b); }

    void GetUserPropBuffer(WStr& buf) override { buf = userProps_; }
    void SetUserPropBuffer(const WStr& buf) override;

    void XRayMtl(BOOL onOff) override { SetDisplaySwitch(display_.xray, onOff); }
    BOOL HasXRayMtl() override { return display_.xray; }
    void IgnoreExtents(BOOL onOff) override { SetDisplaySwitch(display_.ignoreExtents, onOff); }
    BOOL GetIgnoreExtents() override { return display_.ignoreExtents; }
    void VertTicks(BOOL onOff) override { SetDisplaySwitch(display_.vertTicks, onOff); }
    BOOL GetVertTicks() override { return display_.vertTicks; }
    void BoxMode(BOOL onOff) override { SetDisplaySwitch(display_.boxMode, onOff); }
    BOOL GetBoxMode() override { return display_.boxMode; }
    void AllEdges(BOOL onOff) override { SetDisplaySwitch(display_.allEdges, onOff); }
    BOOL GetAllEdges() override { return display_.allEdges; }
    void SetTrajectoryON(BOOL onOff) override { SetDisplaySwitch(display_.trajectory, onOff); }
    BOOL GetTrajectoryON() override { return display_.trajectory; }
    void BackCull(BOOL onOff) override { SetDisplaySwitch(display_.backCull, onOff); }
    BOOL GetBackCull() override { return display_.backCull; }
    void SetShowFrozenWithMtl(BOOL onOff) override {
        SetDisplaySwitch(display_.frozenWithMtl, onOff);
    }
    BOOL ShowFrozenWithMtl() override { return display_.frozenWithMtl; }
    void SetCVertMode(BOOL onOff) override { SetDisplaySwitch(display_.cvertMode, onOff); }
    BOOL GetCVertMode() override { return display_.cvertMode; }
    void SetShadeCVerts(BOOL onOff) override { SetDisplaySwitch(display_.shadeCVerts, onOff); }
    BOOL GetShadeCVerts() override { return display_.shadeCVerts; }
    void SetVertexColorType(int type) override;
    int GetVertexColorType() override { return display_.vertexColorType; }
    void SetVertexColorMapChannel(int channel) override;
    int GetVertexColorMapChannel() override { return display_.vertexColorMapChannel; }

    void SetRenderable(BOOL onOff) override { SetRenderSwitch(render_.renderable, onOff); }
    BOOL Renderable() override { return render_.renderable; }
    void SetInheritVisibility(BOOL onOff) override {
        SetRenderSwitch(render_.inheritVisibility, onOff);
    }
    BOOL GetInheritVisibility() override { return render_.inheritVisibility; }
    void SetPrimaryVisibility(BOOL onOff) override {
        SetRenderSwitch(render_.primaryVisibility, onOff);
    }
    BOOL GetPrimaryVisibility() override { return render_.primaryVisibility; }
    void SetSecondaryVisibility(BOOL onOff) override {
        SetRenderSwitch(render_.secondaryVisibility, onOff);
    }
    BOOL GetSecondaryVisibility() override { return render_.secondaryVisibility; }
    void SetRcvShadows(BOOL onOff) override { SetRenderSwitch(render_.rcvShadows, onOff); }
    BOOL RcvShadows() override { return render_.rcvShadows; }
    void SetCastShadows(BOOL onOff) override { SetRenderSwitch(render_.castShadows, onOff); }
    BOOL CastShadows() override { return render_.castShadows; }
    void SetApplyAtmospherics(BOOL onOff) override {
        SetRenderSwitch(render_.applyAtmospherics, onOff);
    }
    BOOL ApplyAtmospherics() override { return render_.applyAtmospherics; }
    void SetRenderOccluded(BOOL onOff) override { SetRenderSwitch(render_.renderOccluded, onOff); }
    BOOL GetRenderOccluded() override { return render_.renderOccluded; }
    void SetGBufID(ULONG id) override;
    ULONG GetGBufID() override { return render_.gbufID; }
    void SetMotBlur(int kind) override;
    int MotBlur() override { return render_.motBlur; }

    void SetBoneNodeOnOff(BOOL onOff, TimeValue t) override;
    BOOL GetBoneNodeOnOff() override { return bone_.on; }
    void SetBoneFreezeLen(BOOL onOff) override { SetBoneSwitch(bone_.freezeLen, onOff); }
    BOOL GetBoneFreezeLen() override { return bone_.freezeLen; }
    void SetBoneAutoAlign(BOOL onOff) override { SetBoneSwitch(bone_.autoAlign, onOff); }
    BOOL GetBoneAutoAlign() override { return bone_.autoAlign; }
    void SetBoneAxisFlip(BOOL onOff) override { SetBoneSwitch(bone_.axisFlip, onOff); }
    BOOL GetBoneAxisFlip() override { return bone_.axisFlip; }
    void SetBoneScaleType(int type) override;
    int GetBoneScaleType() override { return bone_.scaleType; }
    void SetBoneAxis(int axis) override;
    int GetBoneAxis() override { return bone_.axis; }

    Control* GetVisController() override { return visControl_; }
    void SetVisController(Control* control) override;
    float GetVisibility(TimeValue t, Interval* valid = nullptr) override;
    void SetVisibility(TimeValue t, float vis) override;
    Control* GetImageBlurMultController() override { return imageBlurControl_; }
    void SetImageBlurMultController(Control* control) override;
    float GetImageBlurMultiplier(TimeValue t) override;
    void SetImageBlurMultiplier(TimeValue t, float m) override;
    Control* GetMBlurOnOffController() override { return motionBlurControl_; }
    void SetMBlurOnOffController(Control* control) override;
    BOOL GetMotBlurOnOff(TimeValue t) override;
    void SetMotBlurOnOff(TimeValue t, BOOL on) override;

    ILayer* GetLayer() override { return layer_; }

    BOOL AddNewXRefFile(const MaxSDK::AssetManagement::AssetUser& file, BOOL loadNow,
                        BOOL hideInManager = FALSE) override;
    int GetXRefFileCount() override { return static_cast<int>(xrefs_.size()); }
    INode* GetXRefTree(int i) override;
    MaxSDK::AssetManagement::AssetUser GetXRefFile(int i) override;
    BOOL DeleteXRefFile(int i) override;
    BOOL IsXRefHidden(int i) override;
    DWORD GetXRefFlags(int i) override;
    void SetXRefFlags(int i, DWORD flags, BOOL onOff) override;

    // ---- The scene's own operations -----------------------------------------------------------
    Kind GetKind() const { return kind_; }
    // Whether the node belongs to the scene (created, not deleted or undone).
    bool InScene() const { return inScene_; }
    void SetInScene(bool in) { inScene_ = in; }
    void SetHandle(ULONG handle) { handle_ = handle; }
    // Sets the name of a node that is not yet in the scene (no message, no notification).
    void SetNameRaw(const WStr& name) { name_ = name; }
    SceneNode* Parent() const { return parent_; }
    const std::vector<SceneNode*>& Children() const {
        if (!emptySlots_.empty()) SettleChildren();
        return children_;
    }
    // The root of the tree the node hangs in (itself for a root); null for an unlinked node.
    SceneNode* TreeRoot();
    // Whether node is this node or one of its ancestors.
    bool HasAncestor(const SceneNode* node) const;
    // Links under parent at child index (the end when out of range) without undo, message or
    // notification; the node must be unlinked. Answers the index it got.
    int LinkRaw(SceneNode* parent, int index = -1);
    // Unlinks from the parent without undo, message or notification; answers the index the
    // node had among its parent's children (-1 when it had no parent).
    int UnlinkRaw();
    // As UnlinkRaw, while an UnlinkBatch lives: the parent's list keeps an empty slot where the
    // node was until the batch ends or the list is next read, so that unlinking many children of
    // one parent costs one pass over its list instead of one per child.
    int UnlinkInBatch();
    // Re-links under parent (index -1: last) as an undoable step; the transform relative to the
    // parent is kept unless keepWorld, which keeps the world transform. Broadcasts
    // NOTIFY_NODE_LINKED.
    void Relink(SceneNode* parent, int index, bool keepWorld);
    // After a re-link: the node's world transform at time t stays world; its transform
    // controller changes its value and keys for the change of parent space (no key is set).
    void KeepWorldUnderNewParent(TimeValue t, const Matrix3& oldParentTM, const Matrix3& world);
    void SetSelectedFlag(bool on) { selected_ = on; }
    // The stored local transform (relative to the parent) used when there is no controller.
    const Matrix3& LocalTM() const { return localTM_; }
    // Removes every external-reference entry and deletes the entries' trees without
    // notifications (scene clearing).
    void ClearXRefEntries();
    // The group flag word and transform-lock bits (saved by scene files).
    DWORD GroupFlags() const { return groupFlags_; }
    DWORD TransformLocks() const { return transformLocks_; }
    // The stored property groups (the interfaces, scene files and the property dialog read
    // them).
    const NodeDisplayProps& DisplayProps() const { return display_; }
    const NodeRenderProps& RenderProps() const { return render_; }
    const NodeBoneProps& BoneProps() const { return bone_; }
    const NodeByLayer& ByLayer() const { return byLayer_; }
    const NodeGIProps& GIProps() const { return gi_; }
    const NodeSkinPose& SkinPoseValues() const { return skinPose_; }

    // Changes one stored value: nothing when it is equal, else the value, the message (unless
    // message is 0) and an undo record. Used by the node's setters and its interfaces.
    template <class T>
    void SetStored(T& field, T value, RefMessage message, PartID part, const wchar_t* label);
    void SetStoredSwitch(DWORD& field, BOOL on, RefMessage message, PartID part,
                         const wchar_t* label) {
        SetStored<DWORD>(field, on ? 1u : 0u, message, part, label);
    }
    NodeDisplayProps& DisplayPropsRef() { return display_; }
    NodeRenderProps& RenderPropsRef() { return render_; }
    NodeByLayer& ByLayerRef() { return byLayer_; }
    NodeGIProps& GIPropsRef() { return gi_; }
    NodeSkinPose& SkinPoseRef() { return skinPose_; }
    NodeInterfaces& Interfaces();

protected:
    void SetReference(int i, RefTargetHandle target) override;
    // The object and the controllers announce REFMSG_SUBANIM_NUMBER_CHANGED and
    // REFMSG_SUBANIM_STRUCTURE_CHANGED, the material REFMSG_NODE_MATERIAL_CHANGED, however the
    // reference changed (a setter, ReplaceReference, a transfer, undo).
    void ReferenceChanged(int i, RefTargetHandle old) override;

private:
    static constexpr DWORD kGroupMember = 1;
    static constexpr DWORD kGroupHead = 2;
    static constexpr DWORD kGroupMemberOpen = 4;
    static constexpr DWORD kGroupHeadOpen = 8;

    struct XRefEntry {
        MaxSDK::AssetManagement::AssetUser file;
        SceneNode* tree = nullptr;
        DWORD flags = 0; // XREF_…
    };

    BOOL HasGroupFlag(DWORD f) const { return (groupFlags_ & f) ? TRUE : FALSE; }
    void SetGroupFlag(DWORD f, BOOL on);
    void ApplyName(const WStr& name);
    void ApplyHidden(bool on);
    void ApplyFrozen(bool on);
    void ApplyLocalTM(const Matrix3& local);
    void SetLocalTM(const Matrix3& local);
    void SetOwnedController(int ref, Control* control);
    void SendChange(PartID part = PART_ALL);
    void SendStructureChange();
    void SetDisplaySwitch(DWORD& field, BOOL on);
    void SetRenderSwitch(DWORD& field, BOOL on);
    void SetBoneSwitch(DWORD& field, BOOL on);

    Kind kind_;
    WStr name_;
    ULONG handle_ = 0;
    bool inScene_ = false;
    SceneNode* parent_ = nullptr;
    // The children in order. Within an UnlinkBatch it may hold empty slots (null) of children
    // unlinked since, listed in emptySlots_ in ascending order. Whatever reads or changes the
    // list settles it first (SettleChildren), except UnlinkInBatch and an append at the end.
    mutable std::vector<SceneNode*> children_;
    mutable std::vector<std::size_t> emptySlots_;
    // Where the node stood in its parent's list when last placed or found (a hint, checked
    // before use).
    mutable std::size_t slot_ = 0;
    // Drops the empty slots in one pass.
    void SettleChildren() const;
    // Index of child in children_ (the hint first, then a search from it), or the list's size
    // when it is not there.
    std::size_t SlotOf(const SceneNode* child) const;

    Control* tmControl_ = nullptr;
    Object* object_ = nullptr; // pipeline top
    Control* visControl_ = nullptr;
    Mtl* mtl_ = nullptr;
    Control* imageBlurControl_ = nullptr;
    Control* motionBlurControl_ = nullptr;
    ILayer* layer_ = nullptr;

    Matrix3 localTM_;
    Point3 offsetPos_{0, 0, 0};
    Quat offsetRot_;
    ScaleValue offsetScale_;
    DWORD wireColor_ = 0x00808080;
    bool hidden_ = false;
    bool frozen_ = false;
    bool selected_ = false;
    DWORD groupFlags_ = 0;
    DWORD transformLocks_ = 0;
    WStr userProps_;
    float visibility_ = 1.0f;
    float imageBlurMultiplier_ = 1.0f;
    bool motionBlurOn_ = true;
    NodeDisplayProps display_;
    NodeRenderProps render_;
    NodeBoneProps bone_;
    NodeByLayer byLayer_;
    NodeGIProps gi_;
    NodeSkinPose skinPose_;
    NodeInterfaces* interfaces_ = nullptr; // made on first use

    std::vector<XRefEntry> xrefs_;
};

// The node behind an INode of this scene.
inline SceneNode* AsSceneNode(INode* node) {
    return static_cast<SceneNode*>(node);
}

// While one lives, the scene's node deletions unlink through SceneNode::UnlinkInBatch; when the
// outermost ends, the lists of the parents it touched are settled. Batches nest.
class UnlinkBatch {
public:
    UnlinkBatch();
    ~UnlinkBatch();
    UnlinkBatch(const UnlinkBatch&) = delete;
    UnlinkBatch& operator=(const UnlinkBatch&) = delete;
    static bool Active();
};

} // namespace host
