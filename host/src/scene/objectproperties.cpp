// The Object Properties dialog: one edit on several nodes, then one notification per group of
// properties that changed.

#include "sdk/objectproperties.h"

#include <cstring>
#include <vector>

#include "sdk/hold.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/scene/scenenode.h"

namespace host::ui {
namespace {

template <class T> bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What the dialog compares before and after the edit, per node.
struct Snapshot {
    NodeDisplayProps display;
    NodeRenderProps render;
    NodeGIProps gi;
    NodeBoneProps bone;
    NodeByLayer byLayer;
    float visibility = 0;
    float imageBlur = 0;
    BOOL motionBlurOn = FALSE;
    WStr userProps;

    explicit Snapshot(INode* node) {
        SceneNode* n = AsSceneNode(node);
        display = n->DisplayProps();
        render = n->RenderProps();
        gi = n->GIProps();
        bone = n->BoneProps();
        byLayer = n->ByLayer();
        visibility = node->GetVisibility(0);
        imageBlur = node->GetImageBlurMultiplier(0);
        motionBlurOn = node->GetMotBlurOnOff(0);
        node->GetUserPropBuffer(userProps);
    }
    bool DisplayDiffers(const Snapshot& o) const {
        return !SameBytes(display, o.display) || byLayer.display != o.byLayer.display;
    }
    bool RenderDiffers(const Snapshot& o) const {
        return !SameBytes(render, o.render) || !SameBytes(gi, o.gi) ||
               byLayer.render != o.byLayer.render || byLayer.motion != o.byLayer.motion ||
               byLayer.gi != o.byLayer.gi || !SameBytes(visibility, o.visibility) ||
               !SameBytes(imageBlur, o.imageBlur) || motionBlurOn != o.motionBlurOn;
    }
    bool UserDiffers(const Snapshot& o) const { return !(userProps == o.userProps); }
    bool BoneDiffers(const Snapshot& o) const { return !SameBytes(bone, o.bone); }
};

} // namespace

void SetObjectProperties(INodeTab& nodes, const std::function<void(INode*)>& edit,
                         const wchar_t* undoLabel) {
    std::vector<INode*> list;
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] && !nodes[i]->IsRootNode()) list.push_back(nodes[i]);
    std::vector<Snapshot> before;
    for (INode* n : list)
        before.emplace_back(n);

    if (undoLabel) theHold.Begin();
    try {
        for (INode* n : list)
            edit(n);
    } catch (...) {
        if (undoLabel) theHold.Accept(undoLabel);
        throw;
    }
    if (undoLabel) theHold.Accept(undoLabel);

    bool display = false, render = false, user = false, bone = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Snapshot after(list[i]);
        display = display || before[i].DisplayDiffers(after);
        render = render || before[i].RenderDiffers(after);
        user = user || before[i].UserDiffers(after);
        bone = bone || before[i].BoneDiffers(after);
    }
    if (display) BroadcastNotification(NOTIFY_DISPLAY_PROPERTIES_CHANGED, &nodes);
    if (render) BroadcastNotification(NOTIFY_RENDER_PROPERTIES_CHANGED, &nodes);
    if (user) BroadcastNotification(NOTIFY_USER_PROPERTIES_CHANGED, &nodes);
    if (bone) BroadcastNotification(NOTIFY_BONE_PROPERTIES_CHANGED, &nodes);
}

} // namespace host::ui
