#include "helper/nestedwrite.h"

#include "core/pathutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/referencefile.h"
#include "records/RefNode.h"
#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/plugin.h"

#include <algorithm>
#include <optional>
#include <string>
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

namespace {

// The nested file as the holding file's name finds it now, from where the holder's file is now:
// a shot that kept the holder's content may have moved with its files since the load, so the
// paths found then may no longer be there while the file still is. "" when none is found.
WStr FoundNow(const NestedReference& entry, const WStr& holderPath) {
    if (entry.FileName.isNull() || holderPath.isNull()) return WStr();
    const MaxSDK::AssetManagement::AssetUser asset(entry.FileName,
                                                   MaxSDK::AssetManagement::kXRefAsset);
    return ResolveReferencedFileFrom(asset, holderPath);
}

// Whether a nested file found at the holder's load has gone since (moved, deleted): a reference
// to it would bring nothing. One never found brought nothing either and stays as the holding
// file had it. One whose name still finds a file from the holder's place is there.
bool IsGone(const NestedReference& entry, const WStr& holderPath) {
    if (FoundFile(entry).isNull()) return false;
    bool moved = false;
    for (const WStr& file : entry.Files)
        moved = moved || !IsExistingFile(file);
    return moved && FoundNow(entry, holderPath).isNull();
}

// The nested entries that brought the holder's nodes: a record's node is a nested load's when
// that load brought a node of the record's name at the record's ordinal. A name the holding file
// shares with a nested file is the holding file's own at the other ordinals.
class NodesOfEntries {
public:
    explicit NodesOfEntries(const std::vector<NestedReference>& nested) {
        for (std::size_t e = 0; e < nested.size(); ++e)
            for (std::size_t i = 0; i < nested[e].NodeNames.size(); ++i) {
                const int ordinal =
                    i < nested[e].NodeOrdinals.size() ? nested[e].NodeOrdinals[i] : -1;
                byName_[nested[e].NodeNames[i].str()].push_back({ordinal, e});
            }
    }
    // The entries that list the name.
    std::vector<std::size_t> EntriesOf(const WStr& name) const {
        std::vector<std::size_t> entries;
        if (const auto found = byName_.find(name.str()); found != byName_.end())
            for (const Brought& brought : found->second)
                entries.push_back(brought.entry);
        return entries;
    }
    // The entry whose load brought the record's node, if one did. unknown receives the entries
    // that list the name without its ordinal (shots saved before ordinals were kept), when no
    // entry claims the node by its ordinal: those cannot tell their node from another of the name.
    std::optional<std::size_t> EntryOf(RefNode* record, std::vector<std::size_t>& unknown) const {
        unknown.clear();
        const auto found = byName_.find(record->GetNodeName().str());
        if (found == byName_.end()) return std::nullopt;
        for (const Brought& brought : found->second)
            if (brought.ordinal >= 0 && brought.ordinal == record->GetNodeOrdinal())
                return brought.entry;
        for (const Brought& brought : found->second)
            if (brought.ordinal < 0) unknown.push_back(brought.entry);
        return std::nullopt;
    }

private:
    struct Brought {
        int ordinal;
        std::size_t entry;
    };
    std::unordered_map<std::wstring, std::vector<Brought>> byName_;
};

} // namespace

NestedWritePlan PlanNestedWrite(TorvanesHelper* helper) {
    NestedWritePlan plan;
    const std::vector<NestedReference>& nested = helper->GetNestedReferences();
    if (nested.empty()) return plan;
    const NodesOfEntries brought(nested);
    const WStr holderPath = helper->GetActiveFilePath();
    std::vector<bool> changed(nested.size(), false);
    std::vector<bool> gone(nested.size(), false);
    for (std::size_t e = 0; e < nested.size(); ++e) {
        gone[e] = IsGone(nested[e], holderPath);
        changed[e] = nested[e].CarriesChanges || gone[e];
    }
    // The holder's records by merged name, to tell a name's only record from one of several.
    std::unordered_map<std::wstring, int> recordsOfName;
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        if (RefNode* record = helper->GetRefNode(i); record && record->GetNode())
            ++recordsOfName[record->GetNodeName().str()];
    std::vector<std::vector<INode*>> nodesOf(nested.size());
    std::unordered_map<INode*, std::size_t> entryOfNode;
    std::vector<std::size_t> unknown;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        INode* node = record ? record->GetNode() : nullptr;
        if (!node) continue;
        std::optional<std::size_t> entry = brought.EntryOf(record, unknown);
        if (!entry && !unknown.empty()) {
            // Without ordinals, a name only one entry lists and only one record holds is that
            // entry's node; otherwise none of those entries can be written as a reference.
            if (unknown.size() == 1 && recordsOfName[record->GetNodeName().str()] == 1)
                entry = unknown.front();
            else
                for (const std::size_t e : unknown)
                    changed[e] = true;
        }
        if (!entry) continue;
        nodesOf[*entry].push_back(node);
        entryOfNode.emplace(node, *entry);
        if (ChangesContent(record)) changed[*entry] = true;
    }
    // A node deleted by name is deleted in every file that brings one of the name.
    const WStrTab& deleted = helper->GetNodesToDelete();
    for (int k = 0; k < deleted.Count(); ++k)
        for (const std::size_t e : brought.EntriesOf(*deleted[k]))
            changed[e] = true;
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
            if (gone[e]) plan.Gone.push_back(&nested[e]);
            for (INode* node : nodesOf[e])
                plan.FlattenedNodes.emplace_back(node, &nested[e]);
            continue;
        }
        plan.Kept.push_back(&nested[e]);
        const WStr now = FoundNow(nested[e], holderPath);
        plan.KeptFound.push_back(now.isNull() ? FoundFile(nested[e]) : now);
        plan.KeptNodes.insert(nodesOf[e].begin(), nodesOf[e].end());
    }
    return plan;
}

WStr FlattenedNestedNotice(TorvanesHelper* helper) {
    const NestedWritePlan plan = PlanNestedWrite(helper);
    if (plan.Flattened.empty()) return WStr();
    auto listed = [&](bool gone) {
        WStr names;
        for (const NestedReference* entry : plan.Flattened) {
            const bool isGone =
                std::find(plan.Gone.begin(), plan.Gone.end(), entry) != plan.Gone.end();
            if (isGone != gone) continue;
            if (!names.isNull()) names += L", ";
            names += entry->FileName;
        }
        return names;
    };
    const WStr changed = listed(false);
    const WStr gone = listed(true);
    WStr notice;
    if (!changed.isNull())
        notice = WStr(L"The nested references ") + changed +
                 L" carry changes that a reference would not keep: the file takes their content "
                 L"as plain nodes and no longer references them.";
    if (!gone.isNull()) {
        if (!notice.isNull()) notice += L" ";
        notice += WStr(L"The nested files ") + gone +
                  L" are not found: the file takes their content as plain nodes and no longer "
                  L"references them.";
    }
    return notice;
}

NestedHelpersForWrite::NestedHelpersForWrite(const NestedWritePlan& plan, const WStr& target) {
    Interface* ip = GetCOREInterface();
    saveRequired_ = ip->IsSceneSaveRequired();
    for (std::size_t k = 0; k < plan.Kept.size(); ++k) {
        const NestedReference* entry = plan.Kept[k];
        auto* helper = static_cast<TorvanesHelper*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
        if (!helper) continue;
        helper->SetMadeForWrite();
        // Named as it is made: a rename would announce a helper node to whoever lists them.
        INode* node = ip->CreateObjectNode(helper, entry->NodeName.data());
        nodes_.push_back(node);
        helper->SetAccessorEnabled(0);
        if (IParamBlock2* block = helper->GetBlock()) {
            for (const auto& [id, value] : entry->Settings)
                block->SetValue(id, 0, value);
            const WStr proxyFound = entry->Files.size() > 1 ? entry->Files[1] : WStr();
            block->SetValue(kHelperFileName, 0,
                            NameToWrite(entry->FileName, plan.KeptFound[k], target).data());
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
    // Made and gone again, the nodes leave the shot as unchanged as it was.
    if (!nodes_.empty()) ip->SetSaveRequiredFlag(saveRequired_);
}
