// The node interfaces: skin pose, display, by-layer switches and global illumination.

#include "src/scene/nodeinterfacesimpl.h"

#include "src/scene/nodesetter.h"

namespace host {
namespace {

FPInterfaceDesc theSkinPoseDesc(SKINPOSE_INTERFACE, L"SkinPose", 0, nullptr, FP_MIXIN);
FPInterfaceDesc theDisplayDesc(NODEDISPLAYPROPERTIES_INTERFACE, L"INodeDisplayProperties", 0,
                               nullptr, FP_MIXIN);
FPInterfaceDesc theLayerDesc(NODELAYERPROPERTIES_INTERFACE, L"INodeLayerProperties", 0, nullptr,
                             FP_MIXIN);
FPInterfaceDesc theGIDesc(NODEGIPROPERTIES_INTERFACE, L"INodeGIProperties", 0, nullptr, FP_MIXIN);

constexpr const wchar_t* kSkinPose = L"Skin Pose";
constexpr const wchar_t* kDisplay = L"Display Properties";
constexpr const wchar_t* kRender = L"Render Properties";
constexpr const wchar_t* kIllumination = L"Global Illumination Properties";

} // namespace

// ---- The node's side ----------------------------------------------------------------------------

NodeInterfaces& SceneNode::Interfaces() {
    if (!interfaces_) interfaces_ = new NodeInterfaces(this);
    return *interfaces_;
}

BaseInterface* SceneNode::GetInterface(Interface_ID id) {
    if (kind_ != Kind::Ordinary) return INode::GetInterface(id);
    if (BaseInterface* found = Interfaces().Find(id)) return found;
    return INode::GetInterface(id);
}

BaseInterface* NodeInterfaces::Find(Interface_ID id) {
    if (id == SKINPOSE_INTERFACE) return skinPoseOn_ ? &skinPose : nullptr;
    if (id == NODEDISPLAYPROPERTIES_INTERFACE) return displayOn_ ? &display : nullptr;
    if (id == NODELAYERPROPERTIES_INTERFACE) return layerOn_ ? &layer : nullptr;
    if (id == NODEGIPROPERTIES_INTERFACE) return giOn_ ? &gi : nullptr;
    return nullptr;
}

void NodeInterfaces::SetEnabled(Interface_ID id, bool on) {
    if (id == SKINPOSE_INTERFACE) skinPoseOn_ = on;
    if (id == NODEDISPLAYPROPERTIES_INTERFACE) displayOn_ = on;
    if (id == NODELAYERPROPERTIES_INTERFACE) layerOn_ = on;
    if (id == NODEGIPROPERTIES_INTERFACE) giOn_ = on;
}

namespace test {
void SetNodeInterfaceEnabled(INode* node, Interface_ID id, bool enabled) {
    if (node) AsSceneNode(node)->Interfaces().SetEnabled(id, enabled);
}
} // namespace test

// ---- Skin pose
// ------------------------------------------------------------------------------------

FPInterfaceDesc* SkinPoseImpl::GetDesc() {
    return &theSkinPoseDesc;
}

Point3 SkinPoseImpl::SkinPos() {
    return node_->SkinPoseValues().pos;
}

RotationValue SkinPoseImpl::SkinRot() {
    return node_->SkinPoseValues().rot;
}

ScaleValue SkinPoseImpl::SkinScale() {
    return node_->SkinPoseValues().scale;
}

void SkinPoseImpl::SetSkinPos(const Point3& p) {
    node_->SetStored(node_->SkinPoseRef().pos, p, 0, 0, kSkinPose);
}

void SkinPoseImpl::SetSkinRot(const RotationValue& r) {
    node_->SetStored(node_->SkinPoseRef().rot, r, 0, 0, kSkinPose);
}

void SkinPoseImpl::SetSkinRot(const Point3& eulerXYZ) {
    SetSkinRot(RotationValue(eulerXYZ, RotationValue::kXYZ));
}

void SkinPoseImpl::SetSkinScaleFactors(const Point3& s) {
    ScaleValue next = node_->SkinPoseValues().scale;
    next.s = s;
    node_->SetStored(node_->SkinPoseRef().scale, next, 0, 0, kSkinPose);
}

void SkinPoseImpl::SetSkinScaleOrient(const Quat& q) {
    ScaleValue next = node_->SkinPoseValues().scale;
    next.q = q;
    node_->SetStored(node_->SkinPoseRef().scale, next, 0, 0, kSkinPose);
}

bool SkinPoseImpl::IsSkinPosEnabled() {
    return node_->SkinPoseValues().posEnabled != 0;
}

bool SkinPoseImpl::IsSkinRotEnabled() {
    return node_->SkinPoseValues().rotEnabled != 0;
}

bool SkinPoseImpl::IsSkinScaleEnabled() {
    return node_->SkinPoseValues().scaleEnabled != 0;
}

void SkinPoseImpl::EnableSkinPos(bool on) {
    node_->SetStoredSwitch(node_->SkinPoseRef().posEnabled, on, 0, 0, kSkinPose);
}

void SkinPoseImpl::EnableSkinRot(bool on) {
    node_->SetStoredSwitch(node_->SkinPoseRef().rotEnabled, on, 0, 0, kSkinPose);
}

void SkinPoseImpl::EnableSkinScale(bool on) {
    node_->SetStoredSwitch(node_->SkinPoseRef().scaleEnabled, on, 0, 0, kSkinPose);
}

bool SkinPoseImpl::SkinPoseMode() {
    return node_->SkinPoseValues().poseMode != 0;
}

void SkinPoseImpl::SetSkinPoseMode(bool on) {
    node_->SetStoredSwitch(node_->SkinPoseRef().poseMode, on, 0, 0, kSkinPose);
}

void SkinPoseImpl::SetSkinPose(TimeValue t) {
    Matrix3 local = node_->GetNodeTM(t) * Inverse(node_->GetParentTM(t));
    Point3 factors(local.GetRow(0).Length(), local.GetRow(1).Length(), local.GetRow(2).Length());
    float angles[3];
    QuatToEuler(Quat(local), angles, EULERTYPE_XYZ);
    SetSkinPos(local.GetTrans());
    SetSkinRot(Point3(angles[0], angles[1], angles[2]));
    SetSkinScaleFactors(factors);
    SetSkinScaleOrient(Quat());
}

void SkinPoseImpl::AssumeSkinPose(TimeValue t) {
    const NodeSkinPose& pose = node_->SkinPoseValues();
    Matrix3 axes = QuatToMatrix(pose.scale.q);
    Matrix3 local = Inverse(axes) * ScaleMatrix(pose.scale.s) * axes *
                    QuatToMatrix(pose.rot.GetQuat()) * TransMatrix(pose.pos);
    Matrix3 world = local * node_->GetParentTM(t);
    node_->SetNodeTM(t, world);
}

// ---- Display
// ---------------------------------------------------------------------------------------

FPInterfaceDesc* DisplayPropertiesImpl::GetDesc() {
    return &theDisplayDesc;
}

BOOL DisplayPropertiesImpl::GetNeverDegrade() {
    return node_->DisplayProps().neverDegrade;
}

void DisplayPropertiesImpl::SetNeverDegrade(BOOL on) {
    node_->SetStoredSwitch(node_->DisplayPropsRef().neverDegrade, on,
                           REFMSG_NODE_DISPLAY_PROP_CHANGED, PART_DISPLAY_PROPS, kDisplay);
}

// ---- By-layer switches
// ----------------------------------------------------------------------------

FPInterfaceDesc* LayerPropertiesImpl::GetDesc() {
    return &theLayerDesc;
}

BOOL LayerPropertiesImpl::GetDisplayByLayer() {
    return node_->ByLayer().display;
}

void LayerPropertiesImpl::SetDisplayByLayer(BOOL on) {
    node_->SetStoredSwitch(node_->ByLayerRef().display, on, REFMSG_NODE_DISPLAY_PROP_CHANGED,
                           PART_DISPLAY_PROPS, kDisplay);
}

BOOL LayerPropertiesImpl::GetRenderByLayer() {
    return node_->ByLayer().render;
}

void LayerPropertiesImpl::SetRenderByLayer(BOOL on) {
    node_->SetStoredSwitch(node_->ByLayerRef().render, on, REFMSG_NODE_RENDER_SWITCH_CHANGED,
                           PART_ALL, kRender);
}

BOOL LayerPropertiesImpl::GetMotionByLayer() {
    return node_->ByLayer().motion;
}

void LayerPropertiesImpl::SetMotionByLayer(BOOL on) {
    node_->SetStoredSwitch(node_->ByLayerRef().motion, on, REFMSG_NODE_RENDER_SWITCH_CHANGED,
                           PART_ALL, kRender);
}

BOOL LayerPropertiesImpl::GetGIByLayer() {
    return node_->ByLayer().gi;
}

void LayerPropertiesImpl::SetGIByLayer(BOOL on) {
    node_->SetStoredSwitch(node_->ByLayerRef().gi, on, REFMSG_NODE_RENDER_SWITCH_CHANGED, PART_ALL,
                           kRender);
}

BOOL LayerPropertiesImpl::GetColorByLayer() {
    return node_->ByLayer().color;
}

void LayerPropertiesImpl::SetColorByLayer(BOOL on) {
    node_->SetStoredSwitch(node_->ByLayerRef().color, on, REFMSG_NODE_WIRECOLOR_CHANGED, PART_ALL,
                           L"Wire Color");
}

// ---- Global illumination
// --------------------------------------------------------------------------

FPInterfaceDesc* GIPropertiesImpl::GetDesc() {
    return &theGIDesc;
}

void GIPropertiesImpl::SetSwitch(DWORD& field, BOOL on) {
    node_->SetStoredSwitch(field, on, REFMSG_NODE_RENDER_SWITCH_CHANGED, PART_ALL, kIllumination);
}

void GIPropertiesImpl::SetNumber(float& field, float value) {
    node_->SetStored(field, value, REFMSG_NODE_RENDER_VALUE_CHANGED, PART_ALL, kIllumination);
}

BOOL GIPropertiesImpl::GIGetIsExcluded() {
    return node_->GIProps().excluded;
}
void GIPropertiesImpl::GISetIsExcluded(BOOL on) {
    SetSwitch(node_->GIPropsRef().excluded, on);
}
BOOL GIPropertiesImpl::GIGetIsOccluder() {
    return node_->GIProps().occluder;
}
void GIPropertiesImpl::GISetIsOccluder(BOOL on) {
    SetSwitch(node_->GIPropsRef().occluder, on);
}
BOOL GIPropertiesImpl::GIGetIsReceiver() {
    return node_->GIProps().receiver;
}
void GIPropertiesImpl::GISetIsReceiver(BOOL on) {
    SetSwitch(node_->GIPropsRef().receiver, on);
}
BOOL GIPropertiesImpl::GIGetIsDiffuse() {
    return node_->GIProps().diffuse;
}
void GIPropertiesImpl::GISetIsDiffuse(BOOL on) {
    SetSwitch(node_->GIPropsRef().diffuse, on);
}
BOOL GIPropertiesImpl::GIGetIsSpecular() {
    return node_->GIProps().specular;
}
void GIPropertiesImpl::GISetIsSpecular(BOOL on) {
    SetSwitch(node_->GIPropsRef().specular, on);
}
BOOL GIPropertiesImpl::GIGetUseGlobalMeshSettings() {
    return node_->GIProps().useGlobalMeshing;
}
void GIPropertiesImpl::GISetUseGlobalMeshSettings(BOOL on) {
    SetSwitch(node_->GIPropsRef().useGlobalMeshing, on);
}
BOOL GIPropertiesImpl::GIGetMeshingEnabled() {
    return node_->GIProps().meshingEnabled;
}
void GIPropertiesImpl::GISetMeshingEnabled(BOOL on) {
    SetSwitch(node_->GIPropsRef().meshingEnabled, on);
}
BOOL GIPropertiesImpl::GIGetIsExcludedFromRegather() {
    return node_->GIProps().excludedFromRegather;
}
void GIPropertiesImpl::GISetIsExcludedFromRegather(BOOL on) {
    SetSwitch(node_->GIPropsRef().excludedFromRegather, on);
}
// The same switch as the layer interface's illumination switch.
BOOL GIPropertiesImpl::GIGetByLayer() {
    return node_->ByLayer().gi;
}
void GIPropertiesImpl::GISetByLayer(BOOL on) {
    SetSwitch(node_->ByLayerRef().gi, on);
}
BOOL GIPropertiesImpl::GIGetUseAdaptiveSubdivision() {
    return node_->GIProps().useAdaptiveSubdivision;
}
void GIPropertiesImpl::GISetUseAdaptiveSubdivision(BOOL on) {
    SetSwitch(node_->GIPropsRef().useAdaptiveSubdivision, on);
}
unsigned short GIPropertiesImpl::GIGetNbRefineSteps() {
    return static_cast<unsigned short>(node_->GIProps().nbRefineSteps);
}
void GIPropertiesImpl::GISetNbRefineSteps(unsigned short steps) {
    node_->SetStored<DWORD>(node_->GIPropsRef().nbRefineSteps, steps,
                            REFMSG_NODE_RENDER_VALUE_CHANGED, PART_ALL, kIllumination);
}
float GIPropertiesImpl::GIGetMeshSize() {
    return node_->GIProps().meshSize;
}
void GIPropertiesImpl::GISetMeshSize(float size) {
    SetNumber(node_->GIPropsRef().meshSize, size);
}
float GIPropertiesImpl::GIGetRayMult() {
    return node_->GIProps().rayMult;
}
void GIPropertiesImpl::GISetRayMult(float mult) {
    SetNumber(node_->GIPropsRef().rayMult, mult);
}
float GIPropertiesImpl::GIGetMinMeshSize() {
    return node_->GIProps().minMeshSize;
}
void GIPropertiesImpl::GISetMinMeshSize(float size) {
    SetNumber(node_->GIPropsRef().minMeshSize, size);
}
float GIPropertiesImpl::GIGetInitialMeshSize() {
    return node_->GIProps().initialMeshSize;
}
void GIPropertiesImpl::GISetInitialMeshSize(float size) {
    SetNumber(node_->GIPropsRef().initialMeshSize, size);
}
float GIPropertiesImpl::GIGetContrastThreshold() {
    return node_->GIProps().contrastThreshold;
}
void GIPropertiesImpl::GISetContrastThreshold(float threshold) {
    SetNumber(node_->GIPropsRef().contrastThreshold, threshold);
}

} // namespace host
