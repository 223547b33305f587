// External-reference entries of the scene root: each entry names a file and has a tree of its
// own whose root node can take children.

#include "src/scene/coreinterface.h"
#include "src/scene/scenestate.h"

namespace host {
namespace {

// Deletes every node under tree (children first) as the core interface does.
void DeleteTreeContent(SceneNode* tree, bool notify) {
    while (!tree->Children().empty()) {
        SceneNode* child = tree->Children().back();
        DeleteTreeContent(child, notify);
        if (child->InScene())
            DeleteSceneNode(child, false, notify);
        else
            child->UnlinkRaw();
    }
}

} // namespace

BOOL SceneNode::AddNewXRefFile(const MaxSDK::AssetManagement::AssetUser& file, BOOL,
                               BOOL hideInManager) {
    if (kind_ != Kind::SceneRoot || !file.IsValid()) return FALSE;
    auto* tree = new SceneNode(Kind::XRefTreeRoot);
    tree->SetNameRaw(file.GetFileName());
    // The tree root lives as long as its entry.
    tree->SetAFlag(A_LOCK_TARGET);
    tree->SetInScene(true);
    xrefs_.push_back({file, tree, hideInManager ? XREF_HIDDEN : 0u});
    SceneState::Get().Changed();
    return TRUE;
}

INode* SceneNode::GetXRefTree(int i) {
    return i >= 0 && i < GetXRefFileCount() ? xrefs_[static_cast<std::size_t>(i)].tree : nullptr;
}

MaxSDK::AssetManagement::AssetUser SceneNode::GetXRefFile(int i) {
    if (i < 0 || i >= GetXRefFileCount()) return {};
    return xrefs_[static_cast<std::size_t>(i)].file;
}

BOOL SceneNode::IsXRefHidden(int i) {
    return (GetXRefFlags(i) & XREF_HIDDEN) ? TRUE : FALSE;
}

DWORD SceneNode::GetXRefFlags(int i) {
    return i >= 0 && i < GetXRefFileCount() ? xrefs_[static_cast<std::size_t>(i)].flags : 0;
}

void SceneNode::SetXRefFlags(int i, DWORD flags, BOOL onOff) {
    if (i < 0 || i >= GetXRefFileCount()) return;
    DWORD& f = xrefs_[static_cast<std::size_t>(i)].flags;
    const DWORD next = onOff ? (f | flags) : (f & ~flags);
    if (next == f) return;
    f = next;
    SceneState::Get().Changed();
}

BOOL SceneNode::DeleteXRefFile(int i) {
    if (i < 0 || i >= GetXRefFileCount()) return FALSE;
    SceneNode* tree = xrefs_[static_cast<std::size_t>(i)].tree;
    xrefs_.erase(xrefs_.begin() + i);
    DeleteTreeContent(tree, true);
    tree->SetInScene(false);
    tree->ClearAFlag(A_LOCK_TARGET);
    tree->MaybeAutoDelete();
    SceneState::Get().Changed();
    return TRUE;
}

void SceneNode::ClearXRefEntries() {
    while (!xrefs_.empty()) {
        SceneNode* tree = xrefs_.back().tree;
        xrefs_.pop_back();
        DeleteTreeContent(tree, false);
        tree->SetInScene(false);
        tree->ClearAFlag(A_LOCK_TARGET);
        tree->MaybeAutoDelete();
    }
}

} // namespace host
