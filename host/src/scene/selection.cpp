// The scene's node selection.

#include <algorithm>

#include "src/scene/coreinterface.h"
#include "src/scene/lambdarestore.h"
#include "src/scene/scenestate.h"

namespace host {

void SetSelectionUndoable(std::vector<SceneNode*> nodes) {
    SceneState& scene = SceneState::Get();
    if (nodes == scene.Selection()) return;
    SetUndoable(
        scene.Root(), scene.Selection(), nodes,
        [](const std::vector<SceneNode*>& sel) { SceneState::Get().SetSelection(sel); }, L"Select");
}

int CoreInterface::GetSelNodeCount() {
    return static_cast<int>(SceneState::Get().Selection().size());
}

INode* CoreInterface::GetSelNode(int i) {
    const auto& sel = SceneState::Get().Selection();
    return i >= 0 && i < static_cast<int>(sel.size()) ? sel[static_cast<std::size_t>(i)] : nullptr;
}

void CoreInterface::GetSelNodeTab(INodeTab& nodes) {
    nodes.ZeroCount();
    for (SceneNode* n : SceneState::Get().Selection()) {
        INode* node = n;
        nodes.Append(1, &node);
    }
}

namespace {
bool Selectable(INode* node) {
    return node && !node->IsRootNode() && AsSceneNode(node)->InScene();
}
} // namespace

void CoreInterface::SelectNode(INode* node, int clearSel) {
    std::vector<SceneNode*> sel;
    if (!clearSel) sel = SceneState::Get().Selection();
    if (Selectable(node) && std::find(sel.begin(), sel.end(), node) == sel.end())
        sel.push_back(AsSceneNode(node));
    SetSelectionUndoable(std::move(sel));
}

void CoreInterface::ClearNodeSelection(BOOL) {
    SetSelectionUndoable({});
}

void CoreInterface::SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL) {
    std::vector<SceneNode*> next = SceneState::Get().Selection();
    for (int i = 0; i < nodes.Count(); ++i) {
        if (!Selectable(nodes[i])) continue;
        SceneNode* n = AsSceneNode(nodes[i]);
        auto it = std::find(next.begin(), next.end(), n);
        if (sel && it == next.end()) next.push_back(n);
        if (!sel && it != next.end()) next.erase(it);
    }
    SetSelectionUndoable(std::move(next));
}

} // namespace host
