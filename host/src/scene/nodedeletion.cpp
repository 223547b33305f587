// Deleting scene nodes: notifications, children handed to the parent, references nulled, and
// the undo of it all while holding.

#include <algorithm>

#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/layers/layersinternal.h"
#include "src/scene/coreinterface.h"
#include "src/scene/lambdarestore.h"
#include "src/scene/scenestate.h"

namespace host {

void DeleteSceneNode(SceneNode* node, bool keepChildPosition, bool notify) {
    if (!node || node->GetKind() != SceneNode::Kind::Ordinary || !node->InScene()) return;
    const std::uint64_t serial = node->HostSerial();
    if (notify) {
        BroadcastNotification(NOTIFY_SCENE_PRE_DELETED_NODE, static_cast<INode*>(node));
        // A handler may have deleted the node itself.
        if (!IsLive(node, serial) || !node->InScene()) return;
    }
    SceneState& scene = SceneState::Get();
    if (node->Selected()) {
        std::vector<SceneNode*> sel = scene.Selection();
        std::erase(sel, node);
        if (notify)
            SetSelectionUndoable(std::move(sel));
        else
            scene.SetSelection(std::move(sel));
    }
    if (notify) RemoveNodeFromNamedSelSets(node);

    SceneNode* parent = node->Parent();
    std::vector<SceneNode*> children = node->Children();
    for (SceneNode* child : children)
        child->Relink(parent, -1, keepChildPosition);

    const int index = UnlinkBatch::Active() ? node->UnlinkInBatch() : node->UnlinkRaw();
    PutRestore(
        node, [node, parent, index] { node->LinkRaw(parent, index); },
        [node] { node->UnlinkRaw(); }, L"Delete");
    scene.Leave(node);
    PutRestore(
        node, [node] { SceneState::Get().Enter(node, false); },
        [node] { SceneState::Get().Leave(node); }, L"Delete");
    scene.Changed();

    node->DeleteMe();
    if (notify) BroadcastNotification(NOTIFY_SCENE_POST_DELETED_NODE, static_cast<INode*>(node));
}

void CoreInterface::DeleteNode(INode* node, BOOL keepChildPosition, BOOL) {
    if (!node) return;
    DeleteSceneNode(AsSceneNode(node), keepChildPosition != 0, true);
}

void CoreInterface::DeleteNodes(INodeTab& nodes, bool keepChildTM, bool, bool) {
    // Handlers of the pre-deletion notification may delete or change other nodes of the
    // batch: each node is checked when its turn comes. The nodes leave their parents' lists in
    // one pass.
    UnlinkBatch unlinks;
    std::vector<std::pair<SceneNode*, std::uint64_t>> batch;
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i]) batch.emplace_back(AsSceneNode(nodes[i]), nodes[i]->HostSerial());
    for (auto [node, serial] : batch)
        if (IsLive(node, serial) && !node->IsParked()) DeleteSceneNode(node, keepChildTM, true);
}

} // namespace host
