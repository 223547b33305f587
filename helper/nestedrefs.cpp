/*
 * Records what a load needs to write a nested reference again after it is merged into its holder.
 * NoteNestedReference takes the entry before the merge, with placeholder ordinals. NodesBroughtBy
 * also runs before the merge and pairs each node with its host serial. NoteBroughtNodes runs once
 * the holder's merged nodes are final, and replaces the names and ordinals with those of the nodes
 * still alive. GetNestedFiles gathers every file the holder depends on through its entries.
 */
#include "helper/nestedrefs.h"

#include "core/pathutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/referencefile.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/assetuser.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"

#include <string>
#include <unordered_map>

namespace {

// The settings a written nested reference takes over.
constexpr ParamID kNestedSettings[] = {
    kHelperActive,           kHelperUseProxyInViewport,
    kHelperUseProxyInRender, kHelperUseNamePrefix,
    kHelperPersistRef,       kHelperPersistReloadType,
    kHelperOverlay,          kHelperHideDuplicatedNamesWarning,
};

// True when the helper deletes any node by name, or when any node or material record holds
// overrides; null records are skipped.
bool HoldsChanges(TorvanesHelper* helper) {
    if (helper->GetNodesToDelete().Count() > 0) return true;
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        if (RefNode* record = helper->GetRefNode(i); record && record->HasOverrides()) return true;
    for (int j = 0; j < helper->NumRefMaterials(); ++j)
        if (RefMaterial* record = helper->GetRefMaterial(j); record && record->HasOverrides())
            return true;
    return false;
}

} // namespace

NestedReference NoteNestedReference(TorvanesHelper* nested, const WStr& holderPath) {
    NestedReference entry;
    entry.NodeName = nested->GetNodeName();
    if (IParamBlock2* block = nested->GetBlock()) {
        entry.FileName = block->GetAssetUser(kHelperFileName).GetFileName();
        entry.ProxyFileName = block->GetAssetUser(kHelperProxyFileName).GetFileName();
        // Each setting is read as an integer at time 0, in the order of kNestedSettings.
        for (const ParamID id : kNestedSettings)
            entry.Settings.emplace_back(id, block->GetInt(id, 0));
        for (const ParamID id : {kHelperFileName, kHelperProxyFileName}) {
            // Each name is resolved from the holder's path, and only names that resolve are kept,
            // so Files may hold zero, one or two entries here.
            const WStr path = ResolveReferencedFileFrom(block->GetAssetUser(id), holderPath);
            if (!path.isNull()) entry.Files.push_back(path);
        }
    }
    // Files nested deeper come after this helper's own file and proxy.
    for (const WStr& deeper : nested->GetNestedFiles())
        entry.Files.push_back(deeper);
    entry.CarriesChanges = HoldsChanges(nested);
    const Tab<INode*> nodes = nested->GetNodes();
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] && nodes[i]->GetName()) {
            entry.NodeNames.emplace_back(nodes[i]->GetName());
            // -1 keeps NodeOrdinals the same length as NodeNames until NoteBroughtNodes supplies
            // the real ordinals.
            entry.NodeOrdinals.push_back(-1);
        }
    return entry;
}

BroughtNodes NodesBroughtBy(TorvanesHelper* nested) {
    BroughtNodes brought;
    const Tab<INode*> nodes = nested->GetNodes();
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i]) brought.emplace_back(nodes[i], nodes[i]->HostSerial());
    return brought;
}

void NoteBroughtNodes(NestedReference& entry, const BroughtNodes& brought,
                      const Tab<INode*>& merged) {
    // Counted as the holder's load binds its records: by position among the merged nodes.
    std::unordered_map<INode*, int> ordinalOf;
    // An ordinal is the count of earlier merged nodes with the same name: merged nodes A, B, A get
    // 0, 0, 1.
    std::unordered_map<std::wstring, int> seen;
    for (int i = 0; i < merged.Count(); ++i)
        if (INode* node = merged[i]; node && node->GetName())
            ordinalOf.emplace(node, seen[node->GetName()]++);
    // The lists from NoteNestedReference are rebuilt from scratch rather than merged.
    entry.NodeNames.clear();
    entry.NodeOrdinals.clear();
    for (const auto& [node, serial] : brought) {
        // The serial check drops nodes that were deleted or replaced since NodesBroughtBy captured
        // them.
        if (!host::IsLive(node, serial) || !node->GetName()) continue;
        const auto found = ordinalOf.find(node);
        entry.NodeNames.emplace_back(node->GetName());
        // A brought node that is not among the merged nodes keeps -1.
        entry.NodeOrdinals.push_back(found == ordinalOf.end() ? -1 : found->second);
    }
}

// Returns every entry's recorded files, plus for each entry its file looked up beside the holder's
// current file, added only when that file exists.
std::vector<WStr> TorvanesHelper::GetNestedFiles() const {
    std::vector<WStr> files;
    // Where the holding file is now (its folder moved with it, say): the nested file is looked
    // for beside it as a load would, also while the holding file cannot be read.
    const WStr holder =
        ParamBlock ? ResolveReferencedFile(ParamBlock->GetAssetUser(kHelperFileName)) : WStr();
    for (const NestedReference& entry : NestedReferences) {
        files.insert(files.end(), entry.Files.begin(), entry.Files.end());
        // Entries with no file name, and holders without a resolved file, add only their recorded
        // files.
        if (holder.isNull() || entry.FileName.isNull()) continue;
        // A relative name is joined as given, while an absolute one is reduced to its bare file
        // name. With the holder now in proj/new/h.max and a name of /old/n.max, the lookup is
        // proj/new/n.max.
        const WStr name =
            IsRelativePath(entry.FileName) ? entry.FileName : GetFileNameOfPath(entry.FileName);
        const WStr beside = LexicallyNormalPath(JoinPath(GetFolderOfPath(holder), name));
        if (IsExistingFile(beside)) files.push_back(beside);
    }
    return files;
}
