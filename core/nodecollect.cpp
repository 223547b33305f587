#include "core/nodecollect.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/classids.h"
#include "sdk/interface.h"
#include "sdk/object.h"

namespace {

// Appends to out node's descendants (node itself too when withNode) that pass keep, in
// depth-first pre-order. The hierarchy is a tree: no node is met twice.
template <class Keep> void AppendSubtree(INode* node, bool withNode, Keep keep, INodeTab& out) {
    // An explicit stack: hierarchies may be deeper than the call stack allows.
    std::vector<INode*> pending;
    if (withNode)
        pending.push_back(node);
    else
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
            pending.push_back(node->GetChildNode(i));
    while (!pending.empty()) {
        INode* next = pending.back();
        pending.pop_back();
        if (!next) continue;
        if (keep(next)) out.Append(1, &next);
        for (int i = next->NumberOfChildren() - 1; i >= 0; --i)
            pending.push_back(next->GetChildNode(i));
    }
}

} // namespace

INodeTab CollectDescendants(INode* node) {
    INodeTab out;
    if (node)
        AppendSubtree(
            node, false, [](INode*) { return true; }, out);
    return out;
}

INodeTab OrderAsInScene(const INodeTab& nodes) {
    INodeTab out;
    INode* root = GetCOREInterface()->GetRootNode();
    std::unordered_set<INode*> wanted;
    std::vector<INode*> listed;
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] && wanted.insert(nodes[i]).second) listed.push_back(nodes[i]);

    // The tops: listed nodes in the scene below no other listed node. Every other listed node
    // of the scene is in the subtree of one of them.
    std::vector<INode*> tops;
    for (INode* node : listed) {
        bool top = true;
        INode* up = node->GetParentNode();
        for (; up && !up->IsRootNode(); up = up->GetParentNode())
            if (wanted.contains(up)) top = false;
        if (up == root && top) tops.push_back(node);
    }
    if (tops.empty()) return out;

    // A top's place is the path of child indices from the root down to it. Each parent on the
    // way has its children searched from the last, where new nodes go, until those asked for
    // are found.
    std::unordered_map<INode*, std::vector<INode*>> asked;
    for (INode* top : tops)
        for (INode* node = top; node != root; node = node->GetParentNode()) {
            std::vector<INode*>& children = asked[node->GetParentNode()];
            if (std::find(children.begin(), children.end(), node) != children.end()) break;
            children.push_back(node);
        }
    std::unordered_map<INode*, int> index;
    for (auto& [parent, children] : asked) {
        std::size_t found = 0;
        for (int i = parent->NumberOfChildren() - 1; i >= 0 && found < children.size(); --i) {
            INode* child = parent->GetChildNode(i);
            if (std::find(children.begin(), children.end(), child) == children.end()) continue;
            index[child] = i;
            ++found;
        }
    }
    std::vector<std::pair<std::vector<int>, INode*>> placed;
    placed.reserve(tops.size());
    for (INode* top : tops) {
        std::vector<int> path;
        for (INode* node = top; node != root; node = node->GetParentNode())
            path.push_back(index[node]);
        std::reverse(path.begin(), path.end());
        placed.emplace_back(std::move(path), top);
    }
    std::sort(placed.begin(), placed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [path, top] : placed)
        AppendSubtree(
            top, true, [&](INode* node) { return wanted.contains(node); }, out);
    return out;
}

INodeTab GetTorvaneNodes() {
    INodeTab all = CollectDescendants(GetCOREInterface()->GetRootNode());
    INodeTab helpers;
    for (int i = 0; i < all.Count(); ++i) {
        Object* obj = all[i]->GetObjectRef();
        if (obj && obj->ClassID() == TORVANESHELPER_CLASS_ID) helpers.Append(1, &all[i]);
    }
    return helpers;
}

void PruneNodeTab(INodeTab* nodes) {
    const INodeTab inScene = CollectDescendants(GetCOREInterface()->GetRootNode());
    const std::unordered_set<INode*> present(inScene.Addr(0), inScene.Addr(0) + inScene.Count());
    for (int i = nodes->Count() - 1; i >= 0; --i)
        if (!present.contains((*nodes)[i])) nodes->Delete(i, 1);
}
