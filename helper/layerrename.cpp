// Renames: a renamed referenced node records its new name; a renamed helper node, or a switch
// of its name prefix, gives the reference's items and layers the new prefix. The system's own
// renames run in operation state 14 with the undo system suspended, so that no handler takes
// them for the user's and no undo entry is made.

#include <vector>

#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "helper/reflayers.h"
#include "records/OperationStateScope.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/layerproperties.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace {

ILayerManager* LayerManager() {
    Interface13* ip = GetCOREInterface13();
    return ip ? ip->GetLayerManager() : nullptr;
}

ILayer* LayerOf(const RefLayer* entry) {
    return entry ? dynamic_cast<ILayer*>(entry->Layer) : nullptr;
}

RenamedLayer* FindRenamedLayer(TorvanesHelper* helper, const WStr& oldName) {
    Tab<RenamedLayer*>& renamed = helper->EditRenamedLayers();
    for (int i = 0; i < renamed.Count(); ++i)
        if (renamed[i] && renamed[i]->OldName == oldName) return renamed[i];
    return nullptr;
}

// The node's record when it is a referenced node of helper.
RefNode* HelpersRecordOf(TorvanesHelper* helper, INode* node) {
    RefNode* record = node ? GetRefNodeOf(node) : nullptr;
    return record && record->GetHelper() == helper ? record : nullptr;
}

// Moves helper's nodes of layer to target; records whose layer is overridden follow.
void MoveHelpersNodes(TorvanesHelper* helper, ILayer* layer, ILayer* target) {
    INodeTab nodes;
    layer->GetNodes(nodes);
    for (int i = 0; i < nodes.Count(); ++i) {
        RefNode* record = HelpersRecordOf(helper, nodes[i]);
        if (!record) continue;
        target->AddToLayer(nodes[i]);
        if (record->IsLayerOverridden()) record->StoreLayerRef();
    }
}

bool SharedWithOthers(TorvanesHelper* helper, ILayer* layer) {
    DependentIterator it(layer);
    while (ReferenceMaker* maker = it.Next()) {
        auto* other = dynamic_cast<TorvanesHelper*>(maker);
        if (other && other != helper) return true;
    }
    INodeTab nodes;
    layer->GetNodes(nodes);
    for (int i = 0; i < nodes.Count(); ++i)
        if (!HelpersRecordOf(helper, nodes[i])) return true;
    return false;
}

// The re-prefixing shared by a rename of the helper's node and a switch of its prefix.
struct PrefixChange {
    WStr newPrefix;
    WStr oldPrefix;
    // A prefix switch: names without the prefix when newPrefix is empty, layers renamed with
    // the no-prefix flag keep their parent entry, and layers without the layer-properties
    // interface are handled too.
    bool isSwitch = false;
};

void ApplyPrefixChange(TorvanesHelper* helper, const PrefixChange& change) {
    OperationStateScope state(OpRenameAndLayers);
    const bool suspended = theHold.Holding() != 0;
    if (suspended) theHold.Suspend();
    try {
        for (int i = 0; i < helper->NumRefNodes(); ++i)
            if (RefBase* record = helper->GetRefNode(i)) record->SetName(change.newPrefix);
        for (int i = 0; i < helper->NumRefMaterials(); ++i)
            if (RefBase* record = helper->GetRefMaterial(i)) record->SetName(change.newPrefix);
        helper->RecordRenamedLayers(change.oldPrefix);

        Tab<RefLayer*>& entries = helper->EditRefLayers();
        const int count = entries.Count();
        std::vector<int> parentEntry(static_cast<std::size_t>(count), -1);
        for (int k = 0; k < count; ++k) {
            ILayer* layer = LayerOf(entries[k]);
            if (!layer) continue;
            for (int p = 0; p < count; ++p)
                if (LayerOf(entries[p]) && LayerOf(entries[p]) == layer->GetParentLayer()) {
                    parentEntry[static_cast<std::size_t>(k)] = p;
                    break;
                }
        }

        std::vector<ILayer*> former;
        for (int k = 0; k < count; ++k) {
            ILayer* layer = LayerOf(entries[k]);
            if (!layer) continue;
            if (!change.isSwitch && !layer->GetInterface(LAYERPROPERTIES_INTERFACE)) continue;
            RenamedLayer* renamed = FindRenamedLayer(helper, entries[k]->Name);
            if (renamed && renamed->NoPrefix) {
                if (!change.isSwitch) parentEntry[static_cast<std::size_t>(k)] = -1;
                continue;
            }
            const WStr& base = renamed ? renamed->NewName : entries[k]->Name;
            const WStr name = change.newPrefix.isNull() ? base : change.newPrefix + L"_" + base;
            int flag = 1;
            ILayer* target = RenameLayerForHelper(helper, layer, name, &flag);
            if (target) {
                former.push_back(layer);
                helper->ReplaceReference(helper->LayerRefIndex(k), target);
            }
            if (flag == 0) parentEntry[static_cast<std::size_t>(k)] = -1;
        }

        for (int k = 0; k < count; ++k) {
            const int p = parentEntry[static_cast<std::size_t>(k)];
            ILayer* layer = LayerOf(entries[k]);
            ILayer* parent = p >= 0 ? LayerOf(entries[p]) : nullptr;
            if (layer && parent && layer->GetParentLayer() != parent) layer->SetParentLayer(parent);
        }

        // The layers the helper's nodes left go when nothing is on them any more.
        ILayerManager* manager = LayerManager();
        for (std::size_t i = 0; i < former.size() && manager; ++i) {
            bool seen = false;
            for (std::size_t j = 0; j < i && !seen; ++j)
                seen = former[j] == former[i];
            if (seen || HasNodesInLayerTree(former[i])) continue;
            const WStr name = former[i]->GetName();
            manager->DeleteLayer(name);
        }
    } catch (...) {
        if (suspended) theHold.Resume();
        throw;
    }
    if (suspended) theHold.Resume();
}

} // namespace

void OnNodeRenamed(void*, NotifyInfo* info) {
    if (GetOperationState() != OpIdle || !info || !info->callParam) return;
    const auto* rename = static_cast<const NotifyNodeRename*>(info->callParam);
    if (!rename->node) return;
    if (RefNode* record = GetRefNodeOf(rename->node)) {
        record->RecordRename(WStr(rename->newName ? rename->newName : L""));
        return;
    }
    if (TorvanesHelper* helper = GetTorvanesHelperOf(rename->node))
        ApplyHelperRename(helper, WStr(rename->newName ? rename->newName : L""),
                          WStr(rename->oldName ? rename->oldName : L""));
}

void ApplyHelperRename(TorvanesHelper* helper, const WStr& newName, const WStr& oldName) {
    if (!helper || !helper->GetIntParam(kHelperUseNamePrefix)) return;
    ApplyPrefixChange(helper, PrefixChange{newName, oldName, false});
}

void ApplyPrefixSwitch(TorvanesHelper* helper) {
    if (!helper) return;
    const int on = helper->GetIntParam(kHelperUseNamePrefix) ? 1 : 0;
    const WStr nodeName = helper->GetNodeName();
    PrefixChange change{on ? nodeName : WStr(), helper->GetPrefixApplied() ? nodeName : WStr(),
                        true};
    helper->SetPrefixApplied(on);
    ApplyPrefixChange(helper, change);
}

ILayer* RenameLayerForHelper(TorvanesHelper* helper, ILayer* layer, const WStr& name, int* flag) {
    if (flag) *flag = 1;
    ILayerManager* manager = LayerManager();
    if (!helper || !layer || !manager) return nullptr;
    ILayer* existing = manager->GetLayer(name);
    // A layer that has the name already stays as it is.
    if (existing == layer) return nullptr;
    if (existing) {
        MoveHelpersNodes(helper, layer, existing);
        if (flag) *flag = 0;
        return existing;
    }
    if (SharedWithOthers(helper, layer)) {
        ILayer* created = manager->CreateLayer(name);
        MoveHelpersNodes(helper, layer, created);
        return created;
    }
    layer->SetName(name);
    return nullptr;
}
