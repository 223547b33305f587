// The advanced reset: drops chosen kinds of overrides from every record of chosen references,
// or from the records of chosen nodes, and reloads the references concerned so that what was
// reset comes back as the referenced file has it.

#include "helper/referencetools.h"

#include <algorithm>
#include <vector>

#include "core/nodecollect.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "records/OperationStateScope.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/bitarray.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"

namespace {

// Reloads the helpers, in order, inside one bracket. A bracket left open by an exception is
// closed on the way out, so later operations can open theirs.
void ReloadInBracket(const std::vector<TorvanesHelper*>& helpers) {
    if (helpers.empty()) return;
    struct Bracket {
        Bracket() { BeginOperation(); }
        ~Bracket() {
            // The reload's own error report may have closed it already.
            if (GetOperationOpenFlag()) EndOperation();
        }
        Bracket(const Bracket&) = delete;
        Bracket& operator=(const Bracket&) = delete;
    } bracket;
    for (TorvanesHelper* helper : helpers)
        helper->Reload();
}

// Adds helper to the list unless it is there already: in nodes mode a helper is reloaded once
// however many of its nodes are chosen.
void AddOnce(std::vector<TorvanesHelper*>& helpers, TorvanesHelper* helper) {
    if (std::find(helpers.begin(), helpers.end(), helper) == helpers.end())
        helpers.push_back(helper);
}

void ResetReferences(DWORD mask, const Tab<int>* references) {
    const INodeTab nodes = GetTorvaneNodes();
    std::vector<TorvanesHelper*> targets;
    if (references) {
        for (int i = 0; i < references->Count(); ++i) {
            const int index = (*references)[i];
            if (index < 0 || index >= nodes.Count()) continue;
            // A reference named twice is reset and reloaded twice, as the caller listed it.
            if (TorvanesHelper* helper = GetTorvanesHelperOf(nodes[index]))
                targets.push_back(helper);
        }
    } else {
        for (int i = 0; i < nodes.Count(); ++i) {
            TorvanesHelper* helper = GetTorvanesHelperOf(nodes[i]);
            if (helper && helper->GetSelectedInManager()) targets.push_back(helper);
        }
    }
    for (TorvanesHelper* helper : targets)
        helper->ResetRecords(mask);
    ReloadInBracket(targets);
}

void ResetNodes(DWORD mask, const Tab<INode*>* given) {
    INodeTab nodes;
    if (given)
        nodes.Append(given->Count(), given->Count() > 0 ? &(*given)[0] : nullptr);
    else
        GetCOREInterface()->GetSelNodeTab(nodes);
    std::vector<TorvanesHelper*> helpers;
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* node = nodes[i];
        RefNode* record = node ? GetRefNodeOf(node) : nullptr;
        TorvanesHelper* helper = record ? record->GetHelper() : nullptr;
        if (!helper) continue;
        AddOnce(helpers, helper);
        record->Reset(mask);
        if (!(mask & resetmask::Material)) continue;
        Mtl* material = node->GetMtl();
        if (RefBase* materialRecord = material ? GetRefMaterialOf(material) : nullptr)
            materialRecord->Reset(mask);
    }
    ReloadInBracket(helpers);
}

} // namespace

DWORD BuildResetMask(const BitArray* category, const BitArray* parameters) {
    auto chosen = [](const BitArray* bits, DWORD first, int count, DWORD all) {
        if (!bits) return all;
        DWORD mask = 0;
        for (int i = 0; i < count && i < bits->GetSize(); ++i)
            if ((*bits)[i]) mask |= first << i;
        return mask;
    };
    return chosen(category, resetmask::FirstCategory, resetmask::CategoryCount,
                  resetmask::AllCategories) |
           chosen(parameters, resetmask::FirstParameter, resetmask::ParameterCount,
                  resetmask::AllParameters);
}

void AdvancedReset(int selection, const BitArray* category, const BitArray* parameters,
                   const Tab<int>* references, const Tab<INode*>* nodes) {
    const DWORD mask = BuildResetMask(category, parameters);
    // Put back however the reset ends.
    OperationStateScope state(OpAdvancedReset);
    const bool referencesMode = references || (!nodes && selection == 1);
    const bool nodesMode = !references && (nodes || selection == 2);
    if (referencesMode)
        ResetReferences(mask | resetmask::References, references);
    else if (nodesMode)
        ResetNodes(mask | resetmask::Nodes, nodes);
}

int TorvanesHelper::ResetRecords(DWORD mask) {
    // A material's record is reset when the chosen categories reach one of its nodes; which
    // nodes use it is read before the node records drop their material overrides.
    std::vector<bool> materialReached;
    for (int j = 0; j < RefMaterials.Count(); ++j) {
        auto* material = (mask & resetmask::Material) && RefMaterials[j]
                             ? dynamic_cast<Mtl*>(RefMaterials[j]->GetTarget())
                             : nullptr;
        bool reached = false;
        for (int i = 0; material && i < RefNodes.Count() && !reached; ++i)
            reached = RefNodes[i] && RefNodes[i]->ResetReaches(mask) &&
                      RefNodes[i]->UsesMaterial(material);
        materialReached.push_back(reached);
    }
    for (int i = 0; i < RefNodes.Count(); ++i)
        if (RefNodes[i]) RefNodes[i]->Reset(mask);
    for (int j = 0; j < RefMaterials.Count(); ++j)
        if (RefMaterials[j] && materialReached[static_cast<std::size_t>(j)])
            RefMaterials[j]->Reset(mask);
    if (mask & resetmask::Layer) {
        for (int i = 0; i < RenamedLayers.Count(); ++i)
            delete RenamedLayers[i];
        RenamedLayers.ZeroCount();
        for (int k = 0; k < RefLayers.Count(); ++k)
            if (RefLayers[k] && RefLayers[k]->Layer) DeleteReference(LayerRefIndex(k));
        for (int k = 0; k < RefLayers.Count(); ++k)
            delete RefLayers[k];
        RefLayers.ZeroCount();
    }
    if (mask & resetmask::DeletedNodes) ClearStringTab(NodesToDelete);
    return 1;
}
