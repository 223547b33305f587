#pragma once
// Interfaces a scene node answers from GetInterface(Interface_ID): its skin pose, a display
// property, its by-layer switches and its global-illumination properties. Every ordinary node
// has all four; a root node has none, and host::test::SetNodeInterfaceEnabled takes one away
// from a node, so callers test the answer for null.

#include "sdk/fp.h"
#include "sdk/rotationvalue.h"

class INode;

constexpr Interface_ID SKINPOSE_INTERFACE(0x66f226de, 0x37ff3962);
constexpr Interface_ID NODEDISPLAYPROPERTIES_INTERFACE(0x44ef2511, 0x6b071e99);
constexpr Interface_ID NODELAYERPROPERTIES_INTERFACE(0x44e025f8, 0x6b071e44);
constexpr Interface_ID NODEGIPROPERTIES_INTERFACE(0x7fd53834, 0x3b8525b5);

// A non-animated pose beside the node's animated transform (relative to the parent, like the
// transform controller's value). Changes are undoable while holding and send no message.
class ISkinPose : public FPMixinInterface {
public:
    virtual Point3 SkinPos() = 0;
    // The rotation as it was given: Euler angles with their order, or a quaternion.
    virtual RotationValue SkinRot() = 0;
    virtual ScaleValue SkinScale() = 0;
    virtual void SetSkinPos(const Point3& p) = 0;
    virtual void SetSkinRot(const RotationValue& r) = 0;
    // XYZ Euler angles in radians.
    virtual void SetSkinRot(const Point3& eulerXYZ) = 0;
    virtual void SetSkinScaleFactors(const Point3& s) = 0;
    virtual void SetSkinScaleOrient(const Quat& q) = 0;
    virtual bool IsSkinPosEnabled() = 0;
    virtual bool IsSkinRotEnabled() = 0;
    virtual bool IsSkinScaleEnabled() = 0;
    virtual void EnableSkinPos(bool on) = 0;
    virtual void EnableSkinRot(bool on) = 0;
    virtual void EnableSkinScale(bool on) = 0;
    virtual bool SkinPoseMode() = 0;
    virtual void SetSkinPoseMode(bool on) = 0;
    // Takes the node's transform at t (relative to its parent) as the pose.
    virtual void SetSkinPose(TimeValue t) = 0;
    // Gives the node the pose as its transform at t.
    virtual void AssumeSkinPose(TimeValue t) = 0;
};

// A display switch of the node: never degrade the node's display. The setter sends
// REFMSG_NODE_DISPLAY_PROP_CHANGED with PART_DISPLAY_PROPS.
class INodeDisplayProperties : public FPMixinInterface {
public:
    virtual BOOL GetNeverDegrade() = 0;
    virtual void SetNeverDegrade(BOOL on) = 0;
};

// Whether the node takes its display, render, motion-blur, global-illumination and colour
// settings from its layer. The display switch sends REFMSG_NODE_DISPLAY_PROP_CHANGED
// (PART_DISPLAY_PROPS), the render, motion and illumination switches
// REFMSG_NODE_RENDER_SWITCH_CHANGED, the colour switch REFMSG_NODE_WIRECOLOR_CHANGED. The
// illumination switch is the one INodeGIProperties::GIGetByLayer reads.
class INodeLayerProperties : public FPMixinInterface {
public:
    virtual BOOL GetDisplayByLayer() = 0;
    virtual void SetDisplayByLayer(BOOL on) = 0;
    virtual BOOL GetRenderByLayer() = 0;
    virtual void SetRenderByLayer(BOOL on) = 0;
    virtual BOOL GetMotionByLayer() = 0;
    virtual void SetMotionByLayer(BOOL on) = 0;
    virtual BOOL GetGIByLayer() = 0;
    virtual void SetGIByLayer(BOOL on) = 0;
    virtual BOOL GetColorByLayer() = 0;
    virtual void SetColorByLayer(BOOL on) = 0;
};

// The node's global-illumination (radiosity) properties: ten switches, a refine-step count and
// five numbers. Switches send REFMSG_NODE_RENDER_SWITCH_CHANGED, the count and the numbers
// REFMSG_NODE_RENDER_VALUE_CHANGED; undoable while holding.
class INodeGIProperties : public FPMixinInterface {
public:
    virtual BOOL GIGetIsExcluded() = 0;
    virtual void GISetIsExcluded(BOOL on) = 0;
    virtual BOOL GIGetIsOccluder() = 0;
    virtual void GISetIsOccluder(BOOL on) = 0;
    virtual BOOL GIGetIsReceiver() = 0;
    virtual void GISetIsReceiver(BOOL on) = 0;
    virtual BOOL GIGetIsDiffuse() = 0;
    virtual void GISetIsDiffuse(BOOL on) = 0;
    virtual BOOL GIGetIsSpecular() = 0;
    virtual void GISetIsSpecular(BOOL on) = 0;
    virtual BOOL GIGetUseGlobalMeshSettings() = 0;
    virtual void GISetUseGlobalMeshSettings(BOOL on) = 0;
    virtual BOOL GIGetMeshingEnabled() = 0;
    virtual void GISetMeshingEnabled(BOOL on) = 0;
    virtual BOOL GIGetIsExcludedFromRegather() = 0;
    virtual void GISetIsExcludedFromRegather(BOOL on) = 0;
    virtual BOOL GIGetByLayer() = 0;
    virtual void GISetByLayer(BOOL on) = 0;
    virtual BOOL GIGetUseAdaptiveSubdivision() = 0;
    virtual void GISetUseAdaptiveSubdivision(BOOL on) = 0;
    virtual unsigned short GIGetNbRefineSteps() = 0;
    virtual void GISetNbRefineSteps(unsigned short steps) = 0;
    virtual float GIGetMeshSize() = 0;
    virtual void GISetMeshSize(float size) = 0;
    virtual float GIGetRayMult() = 0;
    virtual void GISetRayMult(float mult) = 0;
    virtual float GIGetMinMeshSize() = 0;
    virtual void GISetMinMeshSize(float size) = 0;
    virtual float GIGetInitialMeshSize() = 0;
    virtual void GISetInitialMeshSize(float size) = 0;
    virtual float GIGetContrastThreshold() = 0;
    virtual void GISetContrastThreshold(float threshold) = 0;
};

namespace host::test {
// Makes node answer null (enabled false) or its interface again for id (one of the four
// above), so that code that must cope with a missing interface can be tested.
void SetNodeInterfaceEnabled(INode* node, Interface_ID id, bool enabled);
} // namespace host::test
