#include "src/scene/scenestate.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "sdk/scenehost.h"
#include "src/events/nodeevents.h"
#include "src/scene/reflist.h"

namespace host {

SceneState& SceneState::Get() {
    static SceneState* state = new SceneState();
    return *state;
}

SceneState::SceneState()
    : root_(new SceneNode(SceneNode::Kind::SceneRoot)),
      holder_(new RefList(SCLASS_REFMAKER, SCENE_NODE_HOLDER_CLASS_ID, L"SceneNodeHolder",
                          /*keepsSlots=*/true)),
      effects_(new RefList(SCLASS_REFMAKER, Class_ID(0x4a11a002, 0), L"RenderEffects")) {
    root_->SetInScene(true);
    // Kept for the process whatever happens to their references.
    root_->SetAFlag(A_LOCK_TARGET);
    holder_->SetAFlag(A_LOCK_TARGET);
    effects_->SetAFlag(A_LOCK_TARGET);
}

int SceneState::Enter(SceneNode* node, bool addToHolder) {
    if (node->GetHandle() == 0) node->SetHandle(nextHandle_++);
    node->SetInScene(true);
    byHandle_[node->GetHandle()] = node;
    byName_.emplace(node->GetName(), node);
    detail::NoteNodeEvent(detail::NodeEvent::Added, node->GetHandle());
    if (!addToHolder) return -1;
    constexpr int kSpareSlots = 64;
    if (creationRecords_ == 0 &&
        holder_->NumRefs() - holder_->CountNonNull() > holder_->CountNonNull() + kSpareSlots)
        holder_->Compact();
    return holder_->Append(node);
}

void SceneState::Leave(SceneNode* node) {
    node->SetInScene(false);
    detail::NoteNodeEvent(detail::NodeEvent::Deleted, node->GetHandle());
    auto it = byHandle_.find(node->GetHandle());
    if (it != byHandle_.end() && it->second == node) byHandle_.erase(it);
    auto [first, last] = byName_.equal_range(node->GetName());
    for (auto n = first; n != last; ++n)
        if (n->second == node) {
            byName_.erase(n);
            break;
        }
}

SceneNode* SceneState::ByHandle(ULONG handle) const {
    if (handle == 0) return root_;
    auto it = byHandle_.find(handle);
    return it == byHandle_.end() ? nullptr : it->second;
}

SceneNode* SceneState::ByName(const wchar_t* name) const {
    if (!name) return nullptr;
    std::unordered_set<SceneNode*> candidates;
    auto [first, last] = byName_.equal_range(name);
    for (auto n = first; n != last; ++n)
        if (n->second->TreeRoot() == root_) candidates.insert(n->second);
    if (candidates.size() <= 1) return candidates.empty() ? nullptr : *candidates.begin();
    // Several nodes share the name: the first in depth-first order wins.
    SceneNode* found = nullptr;
    std::function<bool(SceneNode*)> walk = [&](SceneNode* n) {
        for (SceneNode* c : n->Children()) {
            if (candidates.count(c)) {
                found = c;
                return true;
            }
            if (walk(c)) return true;
        }
        return false;
    };
    walk(root_);
    return found;
}

bool SceneState::NameInUse(const std::wstring& name) const {
    return byName_.find(name) != byName_.end();
}

void SceneState::Renamed(SceneNode* node, const std::wstring& oldName) {
    if (!node->InScene() || node == root_) return;
    auto [first, last] = byName_.equal_range(oldName);
    for (auto n = first; n != last; ++n)
        if (n->second == node) {
            byName_.erase(n);
            break;
        }
    byName_.emplace(node->GetName(), node);
}

void SceneState::SetSelection(std::vector<SceneNode*> nodes) {
    // The nodes whose selection changes, for the scene event manager.
    for (SceneNode* n : selection_)
        if (std::find(nodes.begin(), nodes.end(), n) == nodes.end())
            detail::NoteNodeEvent(detail::NodeEvent::SelectionChanged, n->GetHandle());
    for (SceneNode* n : nodes)
        if (std::find(selection_.begin(), selection_.end(), n) == selection_.end())
            detail::NoteNodeEvent(detail::NodeEvent::SelectionChanged, n->GetHandle());
    for (SceneNode* n : selection_)
        n->SetSelectedFlag(false);
    selection_ = std::move(nodes);
    for (SceneNode* n : selection_)
        n->SetSelectedFlag(true);
}

} // namespace host

namespace host {
ReferenceTarget* GetSceneNodeHolder() {
    return SceneState::Get().Holder();
}
} // namespace host
