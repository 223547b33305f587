// Emptying the scene for reset, new and open.

#include "sdk/hold.h"
#include "sdk/mtl.h"
#include "sdk/scenehost.h"
#include "sdk/viewports.h"
#include "src/events/nodeevents.h"
#include "src/layers/layersinternal.h"
#include "src/scene/coreinterface.h"
#include "src/scene/reflist.h"
#include "src/scene/scenestate.h"

namespace host {
namespace {

void DeleteSubtree(SceneNode* node) {
    while (!node->Children().empty())
        DeleteSubtree(node->Children().back());
    if (node->GetKind() == SceneNode::Kind::Ordinary) DeleteSceneNode(node, false, false);
}

} // namespace

void ClearScene() {
    SceneState& scene = SceneState::Get();
    // What holds on to scene items (the command panel, the material editors) lets go first.
    detail::RunSceneClearingHooks();
    // What the undo buffer keeps alive (parked nodes, undone creations) goes first.
    ClearUndoBuffer();
    theHold.Suspend();
    scene.SetSelection({});
    DeleteSubtree(scene.Root());
    scene.Root()->ClearXRefEntries();
    ClearNamedSelSets();
    ClearSceneLayers();
    scene.Effects()->Clear();
    ClearViewportViews();
    // The library goes with the scene; what only it held is freed, its dependents hear 258.
    GetSceneMtls()->RemoveAll();
    scene.Holder()->Compact();
    theHold.Resume();
    ClearUndoBuffer();
    scene.time = 0;
    // Events of the nodes just cleared away are not delivered.
    detail::DiscardNodeEvents();
}

namespace test {
void ResetSceneForTest() {
    ClearScene();
    SceneState& scene = SceneState::Get();
    scene.quiet = false;
    scene.networkServer = false;
    scene.saveRequired = false;
    scene.filePath = WStr();
    scene.fileName = WStr();
}
} // namespace test

} // namespace host
