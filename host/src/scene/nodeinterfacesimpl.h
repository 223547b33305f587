#pragma once
// The node interfaces of one scene node; each reads and writes the node's stored values.

#include "sdk/nodeinterfaces.h"

namespace host {

class SceneNode;

class SkinPoseImpl final : public ISkinPose {
public:
    explicit SkinPoseImpl(SceneNode* node) : node_(node) {}
    FPInterfaceDesc* GetDesc() override;
    Point3 SkinPos() override;
    RotationValue SkinRot() override;
    ScaleValue SkinScale() override;
    void SetSkinPos(const Point3& p) override;
    void SetSkinRot(const RotationValue& r) override;
    void SetSkinRot(const Point3& eulerXYZ) override;
    void SetSkinScaleFactors(const Point3& s) override;
    void SetSkinScaleOrient(const Quat& q) override;
    bool IsSkinPosEnabled() override;
    bool IsSkinRotEnabled() override;
    bool IsSkinScaleEnabled() override;
    void EnableSkinPos(bool on) override;
    void EnableSkinRot(bool on) override;
    void EnableSkinScale(bool on) override;
    bool SkinPoseMode() override;
    void SetSkinPoseMode(bool on) override;
    void SetSkinPose(TimeValue t) override;
    void AssumeSkinPose(TimeValue t) override;

private:
    SceneNode* node_;
};

class DisplayPropertiesImpl final : public INodeDisplayProperties {
public:
    explicit DisplayPropertiesImpl(SceneNode* node) : node_(node) {}
    FPInterfaceDesc* GetDesc() override;
    BOOL GetNeverDegrade() override;
    void SetNeverDegrade(BOOL on) override;

private:
    SceneNode* node_;
};

class LayerPropertiesImpl final : public INodeLayerProperties {
public:
    explicit LayerPropertiesImpl(SceneNode* node) : node_(node) {}
    FPInterfaceDesc* GetDesc() override;
    BOOL GetDisplayByLayer() override;
    void SetDisplayByLayer(BOOL on) override;
    BOOL GetRenderByLayer() override;
    void SetRenderByLayer(BOOL on) override;
    BOOL GetMotionByLayer() override;
    void SetMotionByLayer(BOOL on) override;
    BOOL GetGIByLayer() override;
    void SetGIByLayer(BOOL on) override;
    BOOL GetColorByLayer() override;
    void SetColorByLayer(BOOL on) override;

private:
    SceneNode* node_;
};

class GIPropertiesImpl final : public INodeGIProperties {
public:
    explicit GIPropertiesImpl(SceneNode* node) : node_(node) {}
    FPInterfaceDesc* GetDesc() override;
    BOOL GIGetIsExcluded() override;
    void GISetIsExcluded(BOOL on) override;
    BOOL GIGetIsOccluder() override;
    void GISetIsOccluder(BOOL on) override;
    BOOL GIGetIsReceiver() override;
    void GISetIsReceiver(BOOL on) override;
    BOOL GIGetIsDiffuse() override;
    void GISetIsDiffuse(BOOL on) override;
    BOOL GIGetIsSpecular() override;
    void GISetIsSpecular(BOOL on) override;
    BOOL GIGetUseGlobalMeshSettings() override;
    void GISetUseGlobalMeshSettings(BOOL on) override;
    BOOL GIGetMeshingEnabled() override;
    void GISetMeshingEnabled(BOOL on) override;
    BOOL GIGetIsExcludedFromRegather() override;
    void GISetIsExcludedFromRegather(BOOL on) override;
    BOOL GIGetByLayer() override;
    void GISetByLayer(BOOL on) override;
    BOOL GIGetUseAdaptiveSubdivision() override;
    void GISetUseAdaptiveSubdivision(BOOL on) override;
    unsigned short GIGetNbRefineSteps() override;
    void GISetNbRefineSteps(unsigned short steps) override;
    float GIGetMeshSize() override;
    void GISetMeshSize(float size) override;
    float GIGetRayMult() override;
    void GISetRayMult(float mult) override;
    float GIGetMinMeshSize() override;
    void GISetMinMeshSize(float size) override;
    float GIGetInitialMeshSize() override;
    void GISetInitialMeshSize(float size) override;
    float GIGetContrastThreshold() override;
    void GISetContrastThreshold(float threshold) override;

private:
    void SetSwitch(DWORD& field, BOOL on);
    void SetNumber(float& field, float value);
    SceneNode* node_;
};

// The four interfaces of a node and which of them the node answers.
class NodeInterfaces {
public:
    explicit NodeInterfaces(SceneNode* node)
        : skinPose(node), display(node), layer(node), gi(node) {}
    BaseInterface* Find(Interface_ID id);
    void SetEnabled(Interface_ID id, bool on);

    SkinPoseImpl skinPose;
    DisplayPropertiesImpl display;
    LayerPropertiesImpl layer;
    GIPropertiesImpl gi;

private:
    bool skinPoseOn_ = true;
    bool displayOn_ = true;
    bool layerOn_ = true;
    bool giOn_ = true;
};

} // namespace host
