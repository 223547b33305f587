// The helper's merged layers: their names and prefixes after a merge, the bookkeeping when a
// layer is deleted, the renamed layers recorded at collect time and the removal on dismiss.

#include "helper/reflayers.h"

#include "core/errors.h"
#include "core/names.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/layerproperties.h"
#include "sdk/notify.h"

namespace {

ILayerManager* SceneLayers() {
    Interface13* ip = GetCOREInterface13();
    return ip ? ip->GetLayerManager() : nullptr;
}

RenamedLayer* FindRenamedLayer(Tab<RenamedLayer*>& renamed, const WStr& oldName) {
    for (int i = 0; i < renamed.Count(); ++i)
        if (renamed[i] && renamed[i]->OldName == oldName) return renamed[i];
    return nullptr;
}

MergedLayer* FindMergedLayer(Tab<MergedLayer*>& layers, ILayer* layer) {
    if (!layer) return nullptr;
    for (int i = 0; i < layers.Count(); ++i)
        if (layers[i] && layers[i]->Layer == layer) return layers[i];
    return nullptr;
}

void MoveNodesTo(MergedLayer* record, ILayer* layer) {
    for (int i = 0; i < record->Nodes.Count(); ++i)
        if (record->Nodes[i]) layer->AddToLayer(record->Nodes[i]);
}

} // namespace

// ---- After a merge -----------------------------------------------------------------------------

void TorvanesHelper::UpdateMergedLayers(Tab<MergedLayer*>& layers) {
    ILayerManager* manager = SceneLayers();
    if (layers.Count() == 0 || !manager) return;
    const WStr prefix = GetNamePrefix();
    int step = IDS_STEP_LAYERS_CLEANED;
    MergedLayer* current = nullptr;
    try {
        for (int i = 0; i < layers.Count(); ++i) {
            current = layers[i];
            if (!current) continue;
            current->Parent = current->Layer
                                  ? FindMergedLayer(layers, current->Layer->GetParentLayer())
                                  : nullptr;
        }

        for (int i = 0; i < layers.Count(); ++i) {
            current = layers[i];
            if (!current || !current->Layer) continue;
            if (!current->Existed && !HasNodesInLayerTree(current->Layer)) {
                manager->DeleteLayer(current->Name);
                current->Layer = nullptr;
                continue;
            }
            step = IDS_STEP_LAYERS_EXISTED_CHECK;
            RenamedLayer* renamed = FindRenamedLayer(RenamedLayers, current->Name);
            const bool usePrefix = !(renamed && renamed->NoPrefix) && !prefix.isNull();
            if (!usePrefix && !renamed) continue;
            const WStr& base = renamed ? renamed->NewName : current->Name;
            const WStr name = usePrefix ? prefix + L"_" + base : base;
            step = IDS_STEP_LAYERS_NEW_LAYER_NAME;
            ILayer* existing = manager->GetLayer(name);
            if (existing == current->Layer) {
                // Already named so: nothing to move or rename.
            } else if (!current->Existed) {
                if (existing) {
                    MoveNodesTo(current, existing);
                    manager->DeleteLayer(current->Name);
                    current->Layer = existing;
                } else {
                    current->Layer->SetName(name);
                }
            } else {
                // A layer that was in the scene before keeps its name; the merged nodes move.
                if (!existing) existing = manager->CreateLayer(name);
                MoveNodesTo(current, existing);
                current->Layer = existing;
            }
            step = IDS_STEP_LAYERS_RENAMING;
        }

        step = IDS_STEP_LAYERS_MONITORED;
        for (int i = 0; i < layers.Count(); ++i) {
            current = layers[i];
            if (!current || !current->Layer || !current->Parent || !current->Parent->Layer)
                continue;
            if (current->Layer->GetParentLayer() != current->Parent->Layer)
                current->Layer->SetParentLayer(current->Parent->Layer);
        }
        current = nullptr;

        PruneRefLayers();
        for (int i = 0; i < layers.Count(); ++i) {
            current = layers[i];
            if (!current || !current->Layer) continue;
            bool held = false;
            for (int k = 0; k < RefLayers.Count() && !held; ++k)
                held = RefLayers[k] && RefLayers[k]->Layer == current->Layer;
            if (held) continue;
            auto* entry = new RefLayer{nullptr, current->Name};
            RefLayers.Append(1, &entry);
            ReplaceReference(LayerRefIndex(RefLayers.Count() - 1), current->Layer);
        }
        step = IDS_STEP_LAYERS_STORED;
    } catch (const MAXException& e) {
        ReportLayerError(current, L"Error Monitoring Layers", step, &e);
    } catch (...) {
        ReportLayerError(current, L"Unknown Error Monitoring Layers", step, nullptr);
    }
}

void ReportLayerError(MergedLayer* record, const WStr& message, int step,
                      const MAXException* inner) {
    WStr text = message;
    if (record) {
        try {
            const int handle = record->Layer ? static_cast<int>(record->Layer->GetHandle()) : 0;
            WStr line;
            line.printf(L"\nLayer Crashed: %s (%d), existed: %d, numNodes: %d", record->Name.data(),
                        handle, record->Existed, record->Nodes.Count());
            text += line;
        } catch (...) {
            text += L"\nLayer Data Corrupted";
        }
    }
    if (step >= 0) {
        const wchar_t* stepText = LoadResourceString(static_cast<UINT>(step));
        text += WStr(L"\nLastOperation: ") + (stepText ? stepText : L"");
    }
    ThrowWithCause(text, inner);
}

// ---- Deleted layers ----------------------------------------------------------------------------

void DropMergedLayer(void* param, NotifyInfo* info) {
    auto* layers = static_cast<Tab<MergedLayer*>*>(param);
    auto* layer = info ? static_cast<ILayer*>(info->callParam) : nullptr;
    if (!layers || !layer) return;
    for (int i = layers->Count() - 1; i >= 0; --i) {
        MergedLayer* record = (*layers)[i];
        if (!record || record->Layer != layer) continue;
        for (int j = 0; j < layers->Count(); ++j)
            if ((*layers)[j] && (*layers)[j]->Parent == record) (*layers)[j]->Parent = nullptr;
        delete record;
        layers->Delete(i, 1);
    }
}

void DropDeletedLayer(void* param, NotifyInfo* info) {
    auto* helper = static_cast<TorvanesHelper*>(param);
    auto* layer =
        info ? static_cast<ReferenceTarget*>(static_cast<ILayer*>(info->callParam)) : nullptr;
    if (!helper || !layer) return;
    Tab<RefLayer*>& entries = helper->EditRefLayers();
    for (int k = 0; k < entries.Count(); ++k)
        if (entries[k] && entries[k]->Layer == layer)
            helper->DeleteReference(helper->LayerRefIndex(k));
}

// ---- Layer trees -------------------------------------------------------------------------------

int HasNodesInLayerTree(ILayer* layer) {
    if (!layer) return 0;
    auto* properties =
        static_cast<ILayerProperties*>(layer->GetInterface(LAYERPROPERTIES_INTERFACE));
    if (!properties) return 0;
    Tab<INode*> nodes;
    properties->Nodes(nodes);
    if (nodes.Count() > 0) return 1;
    for (int i = 0; i < layer->GetNumOfChildLayers(); ++i)
        if (HasNodesInLayerTree(layer->GetChildLayer(i))) return 1;
    return 0;
}

int TryDeleteLayerTree(TorvanesHelper* helper, ILayer* layer) {
    ILayerManager* manager = SceneLayers();
    if (!manager || !layer) return 0;
    for (int i = layer->GetNumOfChildLayers() - 1; i >= 0; --i)
        if (!TryDeleteLayerTree(helper, layer->GetChildLayer(i))) return 0;
    if (manager->GetCurrentLayer() == layer) manager->SetCurrentLayer(WStr(L"0"));
    const WStr name = layer->GetName();
    return manager->DeleteLayer(name) ? 1 : 0;
}

void DeleteRefLayers(TorvanesHelper* helper) {
    if (!helper) return;
    // A deleted layer empties its entries (notification 149), so each entry is read anew.
    Tab<RefLayer*>& entries = helper->EditRefLayers();
    for (int k = 0; k < entries.Count(); ++k)
        if (entries[k] && entries[k]->Layer)
            TryDeleteLayerTree(helper, static_cast<ILayer*>(entries[k]->Layer));
}

// ---- The helper's layer lists ------------------------------------------------------------------

void TorvanesHelper::RecordRenamedLayers(const WStr& prefix) {
    for (int k = 0; k < RefLayers.Count(); ++k) {
        RefLayer* entry = RefLayers[k];
        if (!entry || !entry->Layer) continue;
        WStr current = static_cast<ILayer*>(entry->Layer)->GetName();
        const WStr expected = prefix.isNull() ? entry->Name : prefix + L"_" + entry->Name;
        if (current == expected) continue;
        RenamedLayer* renamed = FindRenamedLayer(RenamedLayers, entry->Name);
        if (!renamed) {
            renamed = new RenamedLayer{entry->Name, WStr(), 0};
            RenamedLayers.Append(1, &renamed);
            renamed->NoPrefix = RemoveNamePrefix(prefix, current);
        } else if (!renamed->NoPrefix) {
            renamed->NoPrefix = RemoveNamePrefix(prefix, current);
        }
        renamed->NewName = current;
    }
}

void TorvanesHelper::PruneRefLayers() {
    for (int k = RefLayers.Count() - 1; k >= 0; --k) {
        RefLayer* entry = RefLayers[k];
        if (entry && entry->Layer && !entry->Name.isNull()) continue;
        if (entry && entry->Layer) DeleteReference(LayerRefIndex(k));
        delete entry;
        RefLayers.Delete(k, 1);
    }
}
