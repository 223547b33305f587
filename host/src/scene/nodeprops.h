#pragma once
// The stored values of a node's display, render, bone, by-layer, global-illumination and
// skin-pose properties. Each group is written raw into its own scene-file chunk, so every field
// is 4 bytes wide (no padding).

#include <type_traits>

#include "sdk/inode.h"
#include "sdk/rotationvalue.h"

namespace host {

struct NodeDisplayProps {
    DWORD xray = 0;
    DWORD ignoreExtents = 0;
    DWORD vertTicks = 0;
    DWORD boxMode = 0;
    DWORD allEdges = 0;
    DWORD trajectory = 0;
    DWORD backCull = 1;
    DWORD frozenWithMtl = 0;
    DWORD cvertMode = 0;
    DWORD shadeCVerts = 0;
    DWORD neverDegrade = 0;
    int vertexColorType = NODE_VCT_COLOR;
    int vertexColorMapChannel = 1;
};

struct NodeRenderProps {
    DWORD renderable = 1;
    DWORD inheritVisibility = 1;
    DWORD primaryVisibility = 1;
    DWORD secondaryVisibility = 1;
    DWORD rcvShadows = 1;
    DWORD castShadows = 1;
    DWORD applyAtmospherics = 1;
    DWORD renderOccluded = 0;
    ULONG gbufID = 0;
    int motBlur = NODE_MOTBLUR_NONE;
};

struct NodeBoneProps {
    DWORD on = 0;
    DWORD freezeLen = 1;
    DWORD autoAlign = 1;
    DWORD axisFlip = 0;
    int scaleType = NODE_BONE_SCALE_SCALE;
    int axis = NODE_BONE_AXIS_X;
};

struct NodeByLayer {
    DWORD display = 0;
    DWORD render = 0;
    DWORD motion = 0;
    DWORD gi = 0;
    DWORD color = 0;
};

struct NodeGIProps {
    DWORD excluded = 0;
    DWORD occluder = 1;
    DWORD receiver = 1;
    DWORD diffuse = 1;
    DWORD specular = 1;
    DWORD useGlobalMeshing = 1;
    DWORD meshingEnabled = 1;
    DWORD excludedFromRegather = 0;
    DWORD useAdaptiveSubdivision = 1;
    DWORD nbRefineSteps = 0;
    float meshSize = 1.0f;
    float rayMult = 1.0f;
    float minMeshSize = 0.25f;
    float initialMeshSize = 1.0f;
    float contrastThreshold = 0.75f;
};

struct NodeSkinPose {
    Point3 pos{0, 0, 0};
    RotationValue rot;
    ScaleValue scale;
    DWORD posEnabled = 1;
    DWORD rotEnabled = 1;
    DWORD scaleEnabled = 1;
    DWORD poseMode = 0;
};

static_assert(std::is_trivially_copyable_v<NodeDisplayProps> && sizeof(NodeDisplayProps) == 52);
static_assert(std::is_trivially_copyable_v<NodeRenderProps> && sizeof(NodeRenderProps) == 40);
static_assert(std::is_trivially_copyable_v<NodeBoneProps> && sizeof(NodeBoneProps) == 24);
static_assert(std::is_trivially_copyable_v<NodeByLayer> && sizeof(NodeByLayer) == 20);
static_assert(std::is_trivially_copyable_v<NodeGIProps> && sizeof(NodeGIProps) == 60);
static_assert(std::is_trivially_copyable_v<NodeSkinPose> && sizeof(NodeSkinPose) == 76);

} // namespace host
