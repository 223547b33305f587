#pragma once
// Scene nodes: the named, linked items of the scene hierarchy that carry an object pipeline,
// a transform, a material and a layer.

#include "sdk/geom.h"
#include "sdk/reference.h"

class Control;
class ILayer;
class Mtl;
class Object;
class ObjectState;
namespace MaxSDK::AssetManagement {
class AssetUser;
}

// Node reference indices. Reference 1 is the pipeline top: the world-space derived object when
// there is one, else the object reference.
constexpr int NODE_TM_REF = 0;
constexpr int NODE_OBJECT_REF = 1;
constexpr int NODE_VIS_REF = 2;
constexpr int NODE_MTL_REF = 3;
constexpr int NODE_IMAGE_BLUR_REF = 4;
constexpr int NODE_MOTION_BLUR_REF = 5;
constexpr int NODE_LAYER_REF = 6;
constexpr int NODE_NUM_REFS = 7;

// Node sub-animatable indices (NumSubs is 7; index 4 is always empty).
constexpr int NODE_SUB_VISIBILITY = 0;
constexpr int NODE_SUB_PIPELINE = 1; // the pipeline top when it is a derived object, else null
constexpr int NODE_SUB_TM = 2;
constexpr int NODE_SUB_BASE_OBJECT = 3;
constexpr int NODE_SUB_NONE = 4;
constexpr int NODE_SUB_IMAGE_BLUR = 5;
constexpr int NODE_SUB_MOTION_BLUR = 6;
constexpr int NODE_NUM_SUBS = 7;

// The class identifier of scene nodes (the root node included).
constexpr Class_ID NODE_CLASS_ID(1, 0);

// Transform-lock kinds and axes of Get/SetTransformLock.
constexpr int INODE_LOCKPOS = 0;
constexpr int INODE_LOCKROT = 1;
constexpr int INODE_LOCKSCL = 2;
constexpr int INODE_LOCK_X = 0;
constexpr int INODE_LOCK_Y = 1;
constexpr int INODE_LOCK_Z = 2;

// Vertex-colour types of SetVertexColorType.
constexpr int NODE_VCT_COLOR = 0;
constexpr int NODE_VCT_ILLUM = 1;
constexpr int NODE_VCT_ALPHA = 2;
constexpr int NODE_VCT_COLOR_PLANE = 3;
constexpr int NODE_VCT_SOFT_SELECT = 4;
constexpr int NODE_VCT_MAP_CHANNEL = 5;
// Motion-blur kinds of SetMotBlur.
constexpr int NODE_MOTBLUR_NONE = 0;
constexpr int NODE_MOTBLUR_OBJECT = 1;
constexpr int NODE_MOTBLUR_IMAGE = 2;
// Bone scale types and axes.
constexpr int NODE_BONE_SCALE_SCALE = 0;
constexpr int NODE_BONE_SCALE_SQUASH = 1;
constexpr int NODE_BONE_SCALE_NONE = 2;
constexpr int NODE_BONE_AXIS_X = 0;
constexpr int NODE_BONE_AXIS_Y = 1;
constexpr int NODE_BONE_AXIS_Z = 2;
// External-reference entry flags of the scene root (the stand-in's own values).
constexpr DWORD XREF_HIDDEN = 0x1;   // not shown in the external-reference manager
constexpr DWORD XREF_DISABLED = 0x2; // unloaded: its file is never read

// A scene node. Every setter records its change for undo while theHold is holding and sends
// its reference message unless reference messages are disabled.
class INode : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return SCLASS_NODE; }
    Class_ID ClassID() override { return NODE_CLASS_ID; }

    // Name: SetName sends REFMSG_NODE_NAMECHANGE to dependents and broadcasts
    // NOTIFY_NODE_RENAMED {old, new, node}.
    virtual const wchar_t* GetName() = 0;
    virtual void SetName(const wchar_t* name) = 0;
    // The schematic view shows and renames the node by its name.
    WStr SvGetName(IGraphObjectManager*, IGraphNode*, bool) override { return WStr(GetName()); }
    bool SvCanSetName(IGraphObjectManager*, IGraphNode*) override { return true; }
    bool SvSetName(IGraphObjectManager*, IGraphNode*, const WStr& name) override {
        SetName(name.data());
        return true;
    }
    // A number unique for the process, never reused; the root has handle 0.
    virtual ULONG GetHandle() = 0;

    // Hierarchy. Children keep the order in which they were attached. AttachChild detaches the
    // child from its old parent first; with keepTM the child's world transform is kept, else
    // its transform relative to the parent is. Both broadcast NOTIFY_NODE_LINKED (the child).
    virtual INode* GetParentNode() = 0;
    virtual BOOL IsRootNode() = 0;
    virtual int NumberOfChildren() = 0;
    virtual INode* GetChildNode(int i) = 0; // null outside 0..NumberOfChildren()-1
    virtual void AttachChild(INode* child, int keepTM = 1) = 0;
    // Links the node to the scene root.
    virtual void Detach(TimeValue t, int keepTM = 1) = 0;

    // Object pipeline. GetObjectRef is the object reference below any world-space derived
    // object; GetObjOrWSMRef the pipeline top (reference 1). Replacing the object sends
    // REFMSG_SUBANIM_NUMBER_CHANGED and REFMSG_SUBANIM_STRUCTURE_CHANGED.
    virtual Object* GetObjectRef() = 0;
    virtual void SetObjectRef(Object* obj) = 0;
    virtual Object* GetObjOrWSMRef() = 0;
    // The object at the end of the pipeline at time t (the base object evaluated).
    virtual ObjectState EvalWorldState(TimeValue t) = 0;

    // Transform. The node owns its transform controller. GetNodeTM is the world transform: the
    // controller's value relative to the parent's world transform when there is a controller,
    // else a stored matrix relative to the parent.
    virtual Control* GetTMController() = 0;
    virtual BOOL SetTMController(Control* control) = 0;
    virtual Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) = 0;
    virtual void SetNodeTM(TimeValue t, Matrix3& tm) = 0;
    // The world transform of the parent (identity for the root and its children's parent).
    virtual Matrix3 GetParentTM(TimeValue t) = 0;
    // The object-offset transform and the object's world transform (offset * node TM).
    virtual Point3 GetObjOffsetPos() = 0;
    virtual void SetObjOffsetPos(Point3 p) = 0;
    virtual Quat GetObjOffsetRot() = 0;
    virtual void SetObjOffsetRot(Quat q) = 0;
    virtual ScaleValue GetObjOffsetScale() = 0;
    virtual void SetObjOffsetScale(ScaleValue sv) = 0;
    virtual Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) = 0;
    virtual BOOL GetTransformLock(int type, int axis) = 0;
    virtual void SetTransformLock(int type, int axis, BOOL onOff) = 0;

    // Material (null removes it); SetMtl sends REFMSG_NODE_MATERIAL_CHANGED.
    virtual Mtl* GetMtl() = 0;
    virtual void SetMtl(Mtl* mtl) = 0;

    // Wire colour as 0x00BBGGRR; SetWireColor sends REFMSG_NODE_WIRECOLOR_CHANGED.
    virtual DWORD GetWireColor() = 0;
    virtual void SetWireColor(DWORD color) = 0;

    // Hide and Freeze send REFMSG_NODE_DISPLAY_PROP_CHANGED with part PART_DISPLAY_HIDDEN,
    // respectively PART_DISPLAY_FROZEN; Freeze(FALSE) of a frozen node also broadcasts
    // NOTIFY_NODE_UNFREEZE (the node).
    virtual void Hide(BOOL onOff) = 0;
    virtual int IsHidden(DWORD hflags = 0, BOOL forRenderer = FALSE) = 0;
    virtual void Freeze(BOOL onOff) = 0;
    virtual int IsFrozen() = 0;
    // Whether the node is in the scene's node selection.
    virtual int Selected() = 0;

    // Group flags.
    virtual BOOL IsGroupMember() = 0;
    virtual BOOL IsGroupHead() = 0;
    virtual BOOL IsOpenGroupMember() = 0;
    virtual BOOL IsOpenGroupHead() = 0;
    virtual void SetGroupMember(BOOL b) = 0;
    virtual void SetGroupHead(BOOL b) = 0;
    virtual void SetGroupMemberOpen(BOOL b) = 0;
    virtual void SetGroupHeadOpen(BOOL b) = 0;

    // User-defined properties: one text buffer.
    virtual void GetUserPropBuffer(WStr& buf) = 0;
    virtual void SetUserPropBuffer(const WStr& buf) = 0;

    // Display properties. Each setter sends REFMSG_NODE_DISPLAY_PROP_CHANGED with
    // PART_DISPLAY_PROPS when the value changes; undoable while holding.
    virtual void XRayMtl(BOOL onOff) = 0; // see-through
    virtual BOOL HasXRayMtl() = 0;
    virtual void IgnoreExtents(BOOL onOff) = 0;
    virtual BOOL GetIgnoreExtents() = 0;
    virtual void VertTicks(BOOL onOff) = 0;
    virtual BOOL GetVertTicks() = 0;
    virtual void BoxMode(BOOL onOff) = 0;
    virtual BOOL GetBoxMode() = 0;
    virtual void AllEdges(BOOL onOff) = 0; // every edge, hidden ones and diagonals included
    virtual BOOL GetAllEdges() = 0;
    virtual void SetTrajectoryON(BOOL onOff) = 0;
    virtual BOOL GetTrajectoryON() = 0;
    virtual void BackCull(BOOL onOff) = 0;
    virtual BOOL GetBackCull() = 0;
    // A frozen node shown with its material instead of in grey.
    virtual void SetShowFrozenWithMtl(BOOL onOff) = 0;
    virtual BOOL ShowFrozenWithMtl() = 0;
    virtual void SetCVertMode(BOOL onOff) = 0; // vertex-colour display
    virtual BOOL GetCVertMode() = 0;
    virtual void SetShadeCVerts(BOOL onOff) = 0; // shaded vertex colours
    virtual BOOL GetShadeCVerts() = 0;
    // Vertex-colour type (NODE_VCT_…) and map channel.
    virtual void SetVertexColorType(int type) = 0;
    virtual int GetVertexColorType() = 0;
    virtual void SetVertexColorMapChannel(int channel) = 0;
    virtual int GetVertexColorMapChannel() = 0;

    // Render properties. The switches send REFMSG_NODE_RENDER_SWITCH_CHANGED, the G-buffer id
    // and the motion-blur kind REFMSG_NODE_RENDER_VALUE_CHANGED; undoable while holding.
    virtual void SetRenderable(BOOL onOff) = 0;
    virtual BOOL Renderable() = 0;
    virtual void SetInheritVisibility(BOOL onOff) = 0;
    virtual BOOL GetInheritVisibility() = 0;
    virtual void SetPrimaryVisibility(BOOL onOff) = 0; // visible to the camera
    virtual BOOL GetPrimaryVisibility() = 0;
    // Visible to reflections and refractions.
    virtual void SetSecondaryVisibility(BOOL onOff) = 0;
    virtual BOOL GetSecondaryVisibility() = 0;
    virtual void SetRcvShadows(BOOL onOff) = 0;
    virtual BOOL RcvShadows() = 0;
    virtual void SetCastShadows(BOOL onOff) = 0;
    virtual BOOL CastShadows() = 0;
    virtual void SetApplyAtmospherics(BOOL onOff) = 0;
    virtual BOOL ApplyAtmospherics() = 0;
    virtual void SetRenderOccluded(BOOL onOff) = 0;
    virtual BOOL GetRenderOccluded() = 0;
    virtual void SetGBufID(ULONG id) = 0;
    virtual ULONG GetGBufID() = 0;
    // Motion-blur kind (NODE_MOTBLUR_…).
    virtual void SetMotBlur(int kind) = 0;
    virtual int MotBlur() = 0;

    // Bone properties; not animated (t is accepted for the host's form). Setters send
    // REFMSG_NODE_DISPLAY_PROP_CHANGED with PART_DISPLAY_BONE when the value changes; undoable
    // while holding.
    virtual void SetBoneNodeOnOff(BOOL onOff, TimeValue t) = 0;
    virtual BOOL GetBoneNodeOnOff() = 0;
    virtual void SetBoneFreezeLen(BOOL onOff) = 0;
    virtual BOOL GetBoneFreezeLen() = 0;
    virtual void SetBoneAutoAlign(BOOL onOff) = 0;
    virtual BOOL GetBoneAutoAlign() = 0;
    virtual void SetBoneAxisFlip(BOOL onOff) = 0;
    virtual BOOL GetBoneAxisFlip() = 0;
    virtual void SetBoneScaleType(int type) = 0; // NODE_BONE_SCALE_…
    virtual int GetBoneScaleType() = 0;
    virtual void SetBoneAxis(int axis) = 0; // NODE_BONE_AXIS_…
    virtual int GetBoneAxis() = 0;

    // Visibility, image motion-blur multiplier and motion-blur on/off controllers (references
    // 2, 4 and 5); the node owns them. Without a controller the stored value is answered.
    virtual Control* GetVisController() = 0;
    virtual void SetVisController(Control* control) = 0;
    virtual float GetVisibility(TimeValue t, Interval* valid = nullptr) = 0;
    virtual void SetVisibility(TimeValue t, float vis) = 0;
    virtual Control* GetImageBlurMultController() = 0;
    virtual void SetImageBlurMultController(Control* control) = 0;
    virtual float GetImageBlurMultiplier(TimeValue t) = 0;
    virtual void SetImageBlurMultiplier(TimeValue t, float m) = 0;
    virtual Control* GetMBlurOnOffController() = 0;
    virtual void SetMBlurOnOffController(Control* control) = 0;
    virtual BOOL GetMotBlurOnOff(TimeValue t) = 0;
    virtual void SetMotBlurOnOff(TimeValue t, BOOL on) = 0;

    // Layer (reference 6); use ILayer::AddToLayer to move a node between layers.
    virtual ILayer* GetLayer() = 0;

    // External-reference entries; only the scene root has them (other nodes answer 0 / null
    // and ignore additions). An entry's tree is a root node of its own that can take
    // children; the scene writer skips the trees' content.
    virtual BOOL AddNewXRefFile(const MaxSDK::AssetManagement::AssetUser& file, BOOL loadNow,
                                BOOL hideInManager = FALSE) = 0;
    virtual int GetXRefFileCount() = 0;
    virtual INode* GetXRefTree(int i) = 0;
    virtual MaxSDK::AssetManagement::AssetUser GetXRefFile(int i) = 0;
    virtual BOOL DeleteXRefFile(int i) = 0;
    // Stand-in: whether entry i is hidden from the external-reference manager.
    virtual BOOL IsXRefHidden(int i) = 0;
    // Entry flags (XREF_…): hidden from the manager, disabled (its file is never read, not
    // even when a scene that holds the entry is opened). 0 for a missing entry; setting the
    // flags of a missing entry does nothing.
    virtual DWORD GetXRefFlags(int i) = 0;
    virtual void SetXRefFlags(int i, DWORD flags, BOOL onOff) = 0;
};
