// Linking nodes: parents, children and the undo of links.

#include <algorithm>

#include "sdk/control.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/scene/lambdarestore.h"
#include "src/scene/scenenode.h"
#include "src/scene/scenestate.h"

namespace host {

INode* SceneNode::GetChildNode(int i) {
    return i >= 0 && i < NumberOfChildren() ? children_[static_cast<std::size_t>(i)] : nullptr;
}

SceneNode* SceneNode::TreeRoot() {
    SceneNode* n = this;
    while (n->parent_)
        n = n->parent_;
    return n->kind_ == Kind::Ordinary ? nullptr : n;
}

bool SceneNode::HasAncestor(const SceneNode* node) const {
    for (const SceneNode* n = this; n; n = n->parent_)
        if (n == node) return true;
    return false;
}

void SceneNode::LinkRaw(SceneNode* parent, int index) {
    parent_ = parent;
    auto& siblings = parent->children_;
    if (index < 0 || index > static_cast<int>(siblings.size()))
        siblings.push_back(this);
    else
        siblings.insert(siblings.begin() + index, this);
}

int SceneNode::UnlinkRaw() {
    if (!parent_) return -1;
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    int index = -1;
    if (it != siblings.end()) {
        index = static_cast<int>(it - siblings.begin());
        siblings.erase(it);
    }
    parent_ = nullptr;
    return index;
}

void SceneNode::Relink(SceneNode* parent, int index, bool keepWorld) {
    if (kind_ != Kind::Ordinary) return;
    if (!parent) parent = SceneState::Get().Root();
    // A node cannot become its own ancestor.
    if (parent->HasAncestor(this)) return;
    TimeValue t = SceneState::Get().time;
    Matrix3 world = GetNodeTM(t);
    const Matrix3 oldParentTM = GetParentTM(t);
    SceneNode* oldParent = parent_;
    int oldIndex = UnlinkRaw();
    LinkRaw(parent, index);
    int newIndex =
        static_cast<int>(std::find(parent->children_.begin(), parent->children_.end(), this) -
                         parent->children_.begin());
    auto link = [this](SceneNode* p, int i) {
        UnlinkRaw();
        if (p) LinkRaw(p, i);
        BroadcastNotification(NOTIFY_NODE_LINKED, static_cast<INode*>(this));
        if (inScene_) SceneState::Get().Changed();
    };
    PutRestore(
        this, [link, oldParent, oldIndex] { link(oldParent, oldIndex); },
        [link, parent, newIndex] { link(parent, newIndex); }, L"Link");
    if (keepWorld) KeepWorldUnderNewParent(t, oldParentTM, world);
    BroadcastNotification(NOTIFY_NODE_LINKED, static_cast<INode*>(this));
    if (inScene_) SceneState::Get().Changed();
}

void SceneNode::KeepWorldUnderNewParent(TimeValue t, const Matrix3& oldParentTM,
                                        const Matrix3& world) {
    if (!tmControl_) {
        SetLocalTM(world * Inverse(GetParentTM(t)));
        return;
    }
    // A link is no animation: no key is set, in animate mode either.
    const bool animating = IsAnimating();
    SetAnimating(false);
    try {
        tmControl_->ChangeParents(t, oldParentTM, GetParentTM(t), world);
    } catch (...) {
        SetAnimating(animating);
        throw;
    }
    SetAnimating(animating);
}

void SceneNode::AttachChild(INode* child, int keepTM) {
    if (!child || child == this) return;
    AsSceneNode(child)->Relink(this, -1, keepTM != 0);
}

void SceneNode::Detach(TimeValue, int keepTM) {
    if (kind_ != Kind::Ordinary) return;
    Relink(SceneState::Get().Root(), -1, keepTM != 0);
}

} // namespace host
