#include "core/nodecollect.h"

#include <unordered_set>
#include <vector>

#include "core/classids.h"
#include "sdk/interface.h"
#include "sdk/object.h"

INodeTab CollectDescendants(INode* node) {
    INodeTab out;
    if (!node) return out;
    std::unordered_set<INode*> seen;
    // An explicit stack: hierarchies may be deeper than the call stack allows.
    std::vector<INode*> pending;
    for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
        pending.push_back(node->GetChildNode(i));
    while (!pending.empty()) {
        INode* next = pending.back();
        pending.pop_back();
        if (!next || !seen.insert(next).second) continue;
        out.Append(1, &next);
        for (int i = next->NumberOfChildren() - 1; i >= 0; --i)
            pending.push_back(next->GetChildNode(i));
    }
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
