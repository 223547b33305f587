// Linking nodes: parents, children and the undo of links.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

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

std::size_t SceneNode::SlotOf(const SceneNode* child) const {
    const std::size_t size = children_.size();
    std::size_t hint = child->slot_;
    if (hint < size && children_[hint] == child) return hint;
    // A child moves towards the front as children before it leave (the common change), so the
    // search goes back from the hint first; the hint then holds again.
    std::size_t at = std::min(hint, size);
    while (at > 0)
        if (children_[--at] == child) return child->slot_ = at;
    for (at = std::min(hint, size); at < size; ++at)
        if (children_[at] == child) return child->slot_ = at;
    return size;
}

void SceneNode::SettleChildren() const {
    // The children's hints are left as they are: refreshing them would visit every child of a
    // parent that may hold thousands, for each batch that unlinked a few of them.
    std::erase(children_, nullptr);
    emptySlots_.clear();
}

int SceneNode::LinkRaw(SceneNode* parent, int index) {
    parent_ = parent;
    auto& siblings = parent->children_;
    // An append keeps the empty slots of a batch where they are: all of them come before it.
    if (index >= 0) parent->Children();
    if (index < 0 || index > static_cast<int>(siblings.size())) {
        slot_ = siblings.size();
        siblings.push_back(this);
        return static_cast<int>(slot_ - parent->emptySlots_.size());
    }
    slot_ = static_cast<std::size_t>(index);
    siblings.insert(siblings.begin() + index, this);
    return index;
}

int SceneNode::UnlinkRaw() {
    if (!parent_) return -1;
    const auto& siblings = parent_->Children();
    const std::size_t at = parent_->SlotOf(this);
    int index = -1;
    if (at < siblings.size()) {
        index = static_cast<int>(at);
        parent_->children_.erase(parent_->children_.begin() + index);
    }
    parent_ = nullptr;
    return index;
}

namespace {

struct UnlinkBatchState {
    int depth = 0;
    // The parents that got empty slots, with their serials (a parent may go meanwhile).
    std::vector<std::pair<SceneNode*, std::uint64_t>> parents;
};

UnlinkBatchState& BatchState() {
    static auto* state = new UnlinkBatchState();
    return *state;
}

} // namespace

UnlinkBatch::UnlinkBatch() {
    ++BatchState().depth;
}

UnlinkBatch::~UnlinkBatch() {
    UnlinkBatchState& state = BatchState();
    if (--state.depth > 0) return;
    std::vector<std::pair<SceneNode*, std::uint64_t>> parents;
    parents.swap(state.parents);
    for (auto [parent, serial] : parents)
        if (IsLive(parent, serial)) parent->Children();
}

bool UnlinkBatch::Active() {
    return BatchState().depth > 0;
}

int SceneNode::UnlinkInBatch() {
    if (!parent_) return -1;
    SceneNode* parent = parent_;
    const std::size_t at = parent->SlotOf(this);
    if (at == parent->children_.size()) return UnlinkRaw();
    // The index among the children that are left: the slot less the empty slots before it.
    std::vector<std::size_t>& empty = parent->emptySlots_;
    if (empty.empty()) BatchState().parents.emplace_back(parent, parent->HostSerial());
    const auto place = std::upper_bound(empty.begin(), empty.end(), at);
    const std::size_t before = static_cast<std::size_t>(place - empty.begin());
    empty.insert(place, at);
    parent->children_[at] = nullptr;
    parent_ = nullptr;
    return static_cast<int>(at - before);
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
    int newIndex = LinkRaw(parent, index);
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
