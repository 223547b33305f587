#include "helper/nestedwrite.h"

#include "core/pathutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/referencefile.h"
#include "records/RefNode.h"
#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/plugin.h"

#include <unordered_map>

namespace {

// The name to write for a nested file: as the holding file gave it where it still finds that
// file from target's folder (target in any spelling, a relative one among them), else the
// file's full path.
WStr NameToWrite(const WStr& given, const WStr& found, const WStr& target) {
    if (given.isNull() || found.isNull()) return given;
    const MaxSDK::AssetManagement::AssetUser asset(given, MaxSDK::AssetManagement::kXRefAsset);
    return IsSameFile(ResolveReferencedFileFrom(asset, target), found) ? given : found;
}

// Whether the record holds a change of its node's own content. What the user or another
// reference linked below the node (its recorded children) is no part of the file's content: the
// shot's records keep those links whether the file references the nested file or not.
bool ChangesContent(RefNode* record) {
    return record->RefBase::HasOverrides() || (record->OverriddenFlags & ~OvrChildren) != 0;
}

// The file found for a nested reference's file name (its first file), or "".
WStr FoundFile(const NestedReference& entry) {
    return entry.Files.empty() ? WStr() : entry.Files.front();
}

} // namespace

NestedWritePlan PlanNestedWrite(TorvanesHelper* helper) {
    NestedWritePlan plan;
    const std::vector<NestedReference>& nested = helper->GetNestedReferences();
    if (nested.empty()) return plan;
    std::unordered_map<std::wstring, std::size_t> entryOfName;
    for (std::size_t e = 0; e < nested.size(); ++e)
        for (const WStr& name : nested[e].NodeNames)
            entryOfName.emplace(name.str(), e);
    std::vector<bool> changed(nested.size(), false);
    for (std::size_t e = 0; e < nested.size(); ++e)
        changed[e] = nested[e].CarriesChanges;
    std::vector<std::vector<INode*>> nodesOf(nested.size());
    std::unordered_map<INode*, std::size_t> entryOfNode;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        INode* node = record ? record->GetNode() : nullptr;
        if (!node) continue;
        const auto found = entryOfName.find(record->GetNodeName().str());
        if (found == entryOfName.end()) continue;
        nodesOf[found->second].push_back(node);
        entryOfNode.emplace(node, found->second);
        if (ChangesContent(record)) changed[found->second] = true;
    }
    const WStrTab& deleted = helper->GetNodesToDelete();
    for (int k = 0; k < deleted.Count(); ++k)
        if (const auto found = entryOfName.find(deleted[k]->str()); found != entryOfName.end())
            changed[found->second] = true;
    // A link between a nested reference's nodes and the others would not survive the split.
    const Tab<INode*> nodes = helper->GetNodes();
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* parent = nodes[i]->GetParentNode();
        if (!parent || parent->IsRootNode()) continue;
        const auto own = entryOfNode.find(nodes[i]);
        const auto above = entryOfNode.find(parent);
        const bool ownNested = own != entryOfNode.end();
        const bool aboveNested = above != entryOfNode.end();
        if (ownNested && (!aboveNested || above->second != own->second))
            changed[own->second] = true;
        if (aboveNested && (!ownNested || own->second != above->second))
            changed[above->second] = true;
    }
    for (std::size_t e = 0; e < nested.size(); ++e) {
        if (changed[e]) {
            plan.Flattened.push_back(&nested[e]);
            continue;
        }
        plan.Kept.push_back(&nested[e]);
        plan.KeptNodes.insert(nodesOf[e].begin(), nodesOf[e].end());
    }
    return plan;
}

WStr FlattenedNestedNotice(TorvanesHelper* helper) {
    const NestedWritePlan plan = PlanNestedWrite(helper);
    if (plan.Flattened.empty()) return WStr();
    WStr names;
    for (const NestedReference* entry : plan.Flattened) {
        if (!names.isNull()) names += L", ";
        names += entry->FileName;
    }
    return WStr(L"The nested references ") + names +
           L" carry changes that a reference would not keep: the file takes their content as "
           L"plain nodes and no longer references them.";
}

NestedHelpersForWrite::NestedHelpersForWrite(const NestedWritePlan& plan, const WStr& target) {
    Interface* ip = GetCOREInterface();
    for (const NestedReference* entry : plan.Kept) {
        auto* helper = static_cast<TorvanesHelper*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
        if (!helper) continue;
        INode* node = ip->CreateObjectNode(helper);
        node->SetName(entry->NodeName);
        nodes_.push_back(node);
        helper->SetAccessorEnabled(0);
        if (IParamBlock2* block = helper->GetBlock()) {
            for (const auto& [id, value] : entry->Settings)
                block->SetValue(id, 0, value);
            const WStr proxyFound = entry->Files.size() > 1 ? entry->Files[1] : WStr();
            block->SetValue(kHelperFileName, 0,
                            NameToWrite(entry->FileName, FoundFile(*entry), target).data());
            block->SetValue(kHelperProxyFileName, 0,
                            NameToWrite(entry->ProxyFileName, proxyFound, target).data());
        }
        helper->SetAccessorEnabled(1);
    }
}

NestedHelpersForWrite::~NestedHelpersForWrite() {
    Interface* ip = GetCOREInterface();
    for (INode* node : nodes_) {
        try {
            // The helper leaves the node first: a helper's node going dismisses the helper,
            // which would clear the undo list.
            node->SetObjectRef(static_cast<Object*>(
                static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, DUMMY_CLASS_ID))));
            ip->DeleteNode(node, FALSE, FALSE);
        } catch (...) {
            // A node that could not go stays; the written file is not affected.
        }
    }
}
