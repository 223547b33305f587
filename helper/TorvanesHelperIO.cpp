// The helper in scene files and copies. The records and layers are references, which the host
// saves and restores itself; the helper's chunks carry the list counts that give them their
// slots, the names of the deleted nodes, the renamed layers, the names of the merged layers
// and the last-write time of the merged file.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/opstate.h"
#include "core/stringtab.h"
#include "helper/TorvanesHelper.h"
#include "records/RefBase.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"

namespace {

enum HelperChunk : USHORT {
    kStampChunk = 0x0000,
    kRefNodesCountChunk = 0x0001,
    kRefMaterialsCountChunk = 0x0002,
    kNodesToDeleteCountChunk = 0x0003,
    kNodeToDeleteChunk = 0x0004,
    kRenamedLayersCountChunk = 0x0005,
    kRenamedLayerChunk = 0x0006,
    kRefLayersCountChunk = 0x0025,
    kRefLayerChunk = 0x0026,
    kFileTimeChunk = 0x0027,
    // One per nested reference of the last load; only when there are any.
    kNestedReferenceChunk = 0x0028,
    // int32 1; only for a helper saved while not loaded.
    kSavedUnloadedChunk = 0x0029,
    // int32 1; only for a helper whose last load, noted by a version that keeps the nested
    // references, found none: a shot without it and without kNestedReferenceChunk may have been
    // written before they were kept.
    kNoNestedReferencesChunk = 0x002A,
};
// Inside kNestedReferenceChunk, by id, each at most once but the files and node names.
enum NestedChunk : USHORT {
    kNestedFileNameChunk = 0x0000,
    kNestedProxyFileNameChunk = 0x0001,
    kNestedNodeNameChunk = 0x0002,
    // int32 pairs: parameter id, value.
    kNestedSettingsChunk = 0x0003,
    kNestedCarriesChangesChunk = 0x0004,
    kNestedFileChunk = 0x0005,
    kNestedMergedNodeChunk = 0x0006,
    // int32 per merged node name, in their order: its ordinal among the holder's merged nodes of
    // that name. Written only when every name has one; without it the ordinals are unknown.
    kNestedMergedNodeOrdinalsChunk = 0x0007,
    // The names the holder's records wait for a node of, one per chunk, and their ordinals
    // (int32 each, in their order); only when there are any.
    kNestedWaitingNodeChunk = 0x0008,
    kNestedWaitingOrdinalsChunk = 0x0009,
};
// More settings than a helper has are no settings of one.
constexpr ULONG kMaxNestedSettings = 64;

// Inside kRenamedLayerChunk, read by position whatever the ids say.
constexpr USHORT kOldNameChunk = 0x0000;
constexpr USHORT kNewNameChunk = 0x0001;
constexpr USHORT kNoPrefixChunk = 0x0001;

constexpr float kVersionStamp = 10701.0f;

IOResult WriteChunk(ISave* isave, USHORT id, const void* data, ULONG size) {
    isave->BeginChunk(id);
    const IOResult result = isave->Write(data, size, nullptr);
    isave->EndChunk();
    return result;
}

IOResult WriteCount(ISave* isave, USHORT id, int count) {
    const std::int32_t value = count;
    return WriteChunk(isave, id, &value, sizeof(value));
}

IOResult WriteNameChunk(ISave* isave, USHORT id, const WStr& name) {
    isave->BeginChunk(id);
    const IOResult result = isave->WriteWString(name.data());
    isave->EndChunk();
    return result;
}

IOResult ReadName(ILoad* iload, WStr& name) {
    wchar_t* text = nullptr;
    const IOResult result = iload->ReadWStringChunk(text);
    if (result == IO_OK) name = WStr(text ? text : L"");
    return result;
}

// One sub-chunk of a renamed layer, whatever its id: reader fills it from the open chunk.
template <class Reader> IOResult ReadSubChunk(ILoad* iload, Reader&& reader) {
    if (iload->OpenChunk() != IO_OK) return IO_ERROR;
    const IOResult result = reader();
    const IOResult closed = iload->CloseChunk();
    return result == IO_OK ? closed : result;
}

IOResult WriteNestedReference(ISave* isave, const NestedReference& entry) {
    isave->BeginChunk(kNestedReferenceChunk);
    IOResult result = WriteNameChunk(isave, kNestedFileNameChunk, entry.FileName);
    if (result == IO_OK)
        result = WriteNameChunk(isave, kNestedProxyFileNameChunk, entry.ProxyFileName);
    if (result == IO_OK) result = WriteNameChunk(isave, kNestedNodeNameChunk, entry.NodeName);
    std::vector<std::int32_t> settings;
    for (const auto& [id, value] : entry.Settings) {
        settings.push_back(id);
        settings.push_back(value);
    }
    if (result == IO_OK && !settings.empty())
        result = WriteChunk(isave, kNestedSettingsChunk, settings.data(),
                            static_cast<ULONG>(settings.size() * sizeof(std::int32_t)));
    const std::int32_t carries = entry.CarriesChanges ? 1 : 0;
    if (result == IO_OK)
        result = WriteChunk(isave, kNestedCarriesChangesChunk, &carries, sizeof(carries));
    for (std::size_t i = 0; result == IO_OK && i < entry.Files.size(); ++i)
        result = WriteNameChunk(isave, kNestedFileChunk, entry.Files[i]);
    for (std::size_t i = 0; result == IO_OK && i < entry.NodeNames.size(); ++i)
        result = WriteNameChunk(isave, kNestedMergedNodeChunk, entry.NodeNames[i]);
    if (result == IO_OK && !entry.NodeOrdinals.empty() &&
        entry.NodeOrdinals.size() == entry.NodeNames.size()) {
        const std::vector<std::int32_t> ordinals(entry.NodeOrdinals.begin(),
                                                 entry.NodeOrdinals.end());
        result = WriteChunk(isave, kNestedMergedNodeOrdinalsChunk, ordinals.data(),
                            static_cast<ULONG>(ordinals.size() * sizeof(std::int32_t)));
    }
    if (entry.WaitingOrdinals.size() == entry.WaitingNames.size()) {
        for (std::size_t i = 0; result == IO_OK && i < entry.WaitingNames.size(); ++i)
            result = WriteNameChunk(isave, kNestedWaitingNodeChunk, entry.WaitingNames[i]);
        const std::vector<std::int32_t> waiting(entry.WaitingOrdinals.begin(),
                                                entry.WaitingOrdinals.end());
        if (result == IO_OK && !waiting.empty())
            result = WriteChunk(isave, kNestedWaitingOrdinalsChunk, waiting.data(),
                                static_cast<ULONG>(waiting.size() * sizeof(std::int32_t)));
    }
    isave->EndChunk();
    return result;
}

// An int32 array chunk of ordinals; a negative one is unknown (-1).
IOResult ReadOrdinals(ILoad* iload, std::vector<int>& out) {
    const ULONG size = static_cast<ULONG>(iload->CurChunkLength());
    if (size % sizeof(std::int32_t) != 0 ||
        size / sizeof(std::int32_t) > static_cast<ULONG>(REFBASE_MAX_LIST_COUNT))
        return IO_ERROR;
    std::vector<std::int32_t> ordinals(size / sizeof(std::int32_t));
    if (!ordinals.empty()) {
        const IOResult result = iload->Read(ordinals.data(), size, nullptr);
        if (result != IO_OK) return result;
    }
    for (const std::int32_t ordinal : ordinals)
        out.push_back(ordinal >= 0 ? ordinal : -1);
    return IO_OK;
}

IOResult ReadNestedReference(ILoad* iload, NestedReference& entry) {
    IOResult result = IO_OK;
    while (result == IO_OK) {
        const IOResult opened = iload->OpenChunk();
        if (opened == IO_END) break;
        if (opened != IO_OK) return opened;
        WStr name;
        switch (iload->CurChunkID()) {
        case kNestedFileNameChunk:
            result = ReadName(iload, entry.FileName);
            break;
        case kNestedProxyFileNameChunk:
            result = ReadName(iload, entry.ProxyFileName);
            break;
        case kNestedNodeNameChunk:
            result = ReadName(iload, entry.NodeName);
            break;
        case kNestedSettingsChunk: {
            const ULONG size = static_cast<ULONG>(iload->CurChunkLength());
            const ULONG pair = 2 * sizeof(std::int32_t);
            if (size % pair != 0 || size / pair > kMaxNestedSettings) {
                result = IO_ERROR;
                break;
            }
            std::vector<std::int32_t> values(size / sizeof(std::int32_t));
            if (!values.empty()) result = iload->Read(values.data(), size, nullptr);
            for (std::size_t i = 0; result == IO_OK && i + 1 < values.size(); i += 2)
                entry.Settings.emplace_back(static_cast<ParamID>(values[i]), values[i + 1]);
            break;
        }
        case kNestedCarriesChangesChunk: {
            std::int32_t carries = 0;
            result = iload->Read(&carries, sizeof(carries), nullptr);
            entry.CarriesChanges = carries != 0;
            break;
        }
        case kNestedFileChunk:
            result = ReadName(iload, name);
            if (result == IO_OK) entry.Files.push_back(name);
            break;
        case kNestedMergedNodeChunk:
            result = ReadName(iload, name);
            if (result == IO_OK) entry.NodeNames.push_back(name);
            break;
        case kNestedMergedNodeOrdinalsChunk:
            result = ReadOrdinals(iload, entry.NodeOrdinals);
            break;
        case kNestedWaitingNodeChunk:
            result = ReadName(iload, name);
            if (result == IO_OK) entry.WaitingNames.push_back(name);
            break;
        case kNestedWaitingOrdinalsChunk:
            result = ReadOrdinals(iload, entry.WaitingOrdinals);
            break;
        default:
            break;
        }
        const IOResult closed = iload->CloseChunk();
        if (result == IO_OK) result = closed;
    }
    // Ordinals that do not line up with the names are none.
    if (entry.NodeOrdinals.size() != entry.NodeNames.size())
        entry.NodeOrdinals.assign(entry.NodeNames.size(), -1);
    // Waiting places without an ordinal each are no places.
    if (entry.WaitingOrdinals.size() != entry.WaitingNames.size() ||
        std::find(entry.WaitingOrdinals.begin(), entry.WaitingOrdinals.end(), -1) !=
            entry.WaitingOrdinals.end()) {
        entry.WaitingNames.clear();
        entry.WaitingOrdinals.clear();
    }
    return result;
}

} // namespace

IOResult TorvanesHelper::Save(ISave* isave) {
    // A layer reference is written for every entry that has a layer, and loads back onto the
    // entries that the saved names make: an entry without a layer would put every later layer
    // on the wrong entry. Such an entry's name is not saved anyway.
    for (int k = RefLayers.Count() - 1; k >= 0; --k) {
        if (RefLayers[k] && RefLayers[k]->Layer) continue;
        delete RefLayers[k];
        RefLayers.Delete(k, 1);
    }

    IOResult result = WriteChunk(isave, kStampChunk, &kVersionStamp, sizeof(kVersionStamp));
    if (result == IO_OK) result = WriteChunk(isave, kFileTimeChunk, &FileTime, sizeof(FileTime));
    if (result == IO_OK) result = WriteCount(isave, kRefNodesCountChunk, RefNodes.Count());
    if (result == IO_OK) result = WriteCount(isave, kRefMaterialsCountChunk, RefMaterials.Count());
    if (result == IO_OK)
        result = WriteCount(isave, kNodesToDeleteCountChunk, NodesToDelete.Count());
    for (int i = 0; result == IO_OK && i < NodesToDelete.Count(); ++i)
        result = WriteNameChunk(isave, kNodeToDeleteChunk,
                                NodesToDelete[i] ? *NodesToDelete[i] : WStr());
    if (result == IO_OK)
        result = WriteCount(isave, kRenamedLayersCountChunk, RenamedLayers.Count());
    for (int i = 0; result == IO_OK && i < RenamedLayers.Count(); ++i) {
        const RenamedLayer empty;
        const RenamedLayer& layer = RenamedLayers[i] ? *RenamedLayers[i] : empty;
        isave->BeginChunk(kRenamedLayerChunk);
        result = WriteNameChunk(isave, kOldNameChunk, layer.OldName);
        if (result == IO_OK) result = WriteNameChunk(isave, kNewNameChunk, layer.NewName);
        const std::int32_t noPrefix = layer.NoPrefix;
        if (result == IO_OK)
            result = WriteChunk(isave, kNoPrefixChunk, &noPrefix, sizeof(noPrefix));
        isave->EndChunk();
    }
    if (result == IO_OK) result = WriteCount(isave, kRefLayersCountChunk, RefLayers.Count());
    for (int k = 0; result == IO_OK && k < RefLayers.Count(); ++k)
        result = WriteNameChunk(isave, kRefLayerChunk, RefLayers[k]->Name);
    for (std::size_t e = 0; result == IO_OK && e < NestedReferences.size(); ++e)
        result = WriteNestedReference(isave, NestedReferences[e]);
    const std::int32_t unloaded = 1;
    if (result == IO_OK && !Loaded)
        result = WriteChunk(isave, kSavedUnloadedChunk, &unloaded, sizeof(unloaded));
    const std::int32_t none = 1;
    if (result == IO_OK && NestedListed && NestedReferences.empty())
        result = WriteChunk(isave, kNoNestedReferencesChunk, &none, sizeof(none));
    return result;
}

IOResult TorvanesHelper::Load(ILoad* iload) {
    if (iload->OpenChunk() != IO_OK) return IO_ERROR;
    if (iload->CurChunkID() != kStampChunk) {
        iload->CloseChunk();
        return IO_ERROR;
    }
    NestedListed = false;
    float stamp = 0.0f;
    IOResult result = iload->Read(&stamp, sizeof(stamp), nullptr);
    const IOResult closed = iload->CloseChunk();
    if (result == IO_OK) result = closed;

    while (result == IO_OK) {
        const IOResult opened = iload->OpenChunk();
        if (opened == IO_END) return IO_OK;
        if (opened != IO_OK) {
            result = opened;
            break;
        }
        int count = 0;
        switch (iload->CurChunkID()) {
        case kRefNodesCountChunk:
            result = ReadRecordCount(iload, REFBASE_MAX_LIST_COUNT, count);
            if (result == IO_OK) {
                RefNodes.SetCount(count);
                for (int i = 0; i < count; ++i)
                    RefNodes[i] = nullptr;
            }
            break;
        case kRefMaterialsCountChunk:
            result = ReadRecordCount(iload, REFBASE_MAX_LIST_COUNT, count);
            if (result == IO_OK) {
                RefMaterials.SetCount(count);
                for (int i = 0; i < count; ++i)
                    RefMaterials[i] = nullptr;
            }
            break;
        case kNodesToDeleteCountChunk:
            result = ReadRecordCount(iload, REFBASE_MAX_LIST_COUNT, count);
            if (result == IO_OK) NodesToDelete.Resize(count);
            break;
        case kRenamedLayersCountChunk:
            result = ReadRecordCount(iload, REFBASE_MAX_LIST_COUNT, count);
            if (result == IO_OK) RenamedLayers.Resize(count);
            break;
        case kRefLayersCountChunk:
            result = ReadRecordCount(iload, REFBASE_MAX_LIST_COUNT, count);
            if (result == IO_OK) RefLayers.Resize(count);
            break;
        case kNodeToDeleteChunk: {
            WStr name;
            result = ReadName(iload, name);
            if (result == IO_OK) {
                auto* entry = new WStr(name);
                NodesToDelete.Append(1, &entry);
            }
            break;
        }
        case kRenamedLayerChunk: {
            WStr oldName;
            WStr newName;
            std::int32_t noPrefix = 0;
            result = ReadSubChunk(iload, [&] { return ReadName(iload, oldName); });
            if (result == IO_OK)
                result = ReadSubChunk(iload, [&] { return ReadName(iload, newName); });
            if (result == IO_OK)
                result = ReadSubChunk(
                    iload, [&] { return iload->Read(&noPrefix, sizeof(noPrefix), nullptr); });
            if (result == IO_OK) {
                auto* entry = new RenamedLayer{oldName, newName, noPrefix};
                RenamedLayers.Append(1, &entry);
            }
            break;
        }
        case kRefLayerChunk: {
            WStr name;
            result = ReadName(iload, name);
            if (result == IO_OK) {
                auto* entry = new RefLayer{nullptr, name};
                RefLayers.Append(1, &entry);
            }
            break;
        }
        case kFileTimeChunk:
            result = iload->Read(&FileTime, sizeof(FileTime), nullptr);
            break;
        case kSavedUnloadedChunk:
            SavedUnloaded = true;
            break;
        case kNoNestedReferencesChunk:
            NestedListed = true;
            break;
        case kNestedReferenceChunk: {
            NestedReference entry;
            result = ReadNestedReference(iload, entry);
            if (result == IO_OK &&
                NestedReferences.size() < static_cast<std::size_t>(REFBASE_MAX_LIST_COUNT))
                NestedReferences.push_back(std::move(entry));
            NestedListed = true;
            break;
        }
        default:
            break;
        }
        const IOResult closedChunk = iload->CloseChunk();
        if (result == IO_OK) result = closedChunk;
    }

    ClearStringTab(NodesToDelete);
    for (int i = 0; i < RenamedLayers.Count(); ++i)
        delete RenamedLayers[i];
    RenamedLayers.ZeroCount();
    NestedReferences.clear();
    NestedListed = false;
    return result;
}

RefTargetHandle TorvanesHelper::Clone(RemapDir& remap) {
    auto* copy = new TorvanesHelper(FALSE);
    copy->NestedListed = false;
    copy->ReplaceReference(0, remap.CloneRef(ParamBlock));
    if (GetOperationState() == OpDuplicate) {
        // A duplicate keeps the overrides: the records that hold some are copied into the
        // same slots, the others stay empty.
        copy->RefNodes.SetCount(RefNodes.Count());
        for (int i = 0; i < RefNodes.Count(); ++i)
            copy->RefNodes[i] = nullptr;
        copy->RefMaterials.SetCount(RefMaterials.Count());
        for (int j = 0; j < RefMaterials.Count(); ++j)
            copy->RefMaterials[j] = nullptr;
        // So is a record without overrides that a copied one names as its parent: the copy's
        // node is then linked below the copy's own node, not the original's.
        std::vector<bool> kept(static_cast<std::size_t>(RefNodes.Count()), false);
        for (int i = 0; i < RefNodes.Count(); ++i) {
            RefNode* record = RefNodes[i];
            if (!record || !record->HasOverrides()) continue;
            kept[static_cast<std::size_t>(i)] = true;
            if (!(record->OverriddenFlags & OvrParent)) continue;
            for (int p = 0; p < RefNodes.Count(); ++p)
                if (RefNodes[p] && RefNodes[p] == record->Parent)
                    kept[static_cast<std::size_t>(p)] = true;
        }
        for (int i = 0; i < RefNodes.Count(); ++i) {
            if (kept[static_cast<std::size_t>(i)])
                copy->ReplaceReference(copy->NodeRefIndex(i), remap.CloneRef(RefNodes[i]));
        }
        for (int j = 0; j < RefMaterials.Count(); ++j) {
            if (RefMaterials[j] && RefMaterials[j]->HasOverrides())
                copy->ReplaceReference(copy->MaterialRefIndex(j), remap.CloneRef(RefMaterials[j]));
        }
        for (int i = 0; i < NodesToDelete.Count(); ++i) {
            auto* name = new WStr(NodesToDelete[i] ? *NodesToDelete[i] : WStr());
            copy->NodesToDelete.Append(1, &name);
        }
        copy->NestedReferences = NestedReferences;
        copy->NestedListed = NestedListed;
        if (ParamBlock) ParamBlock->SetValue(kHelperSelectedInManager, 0, 0);
    }
    BaseClone(this, copy, remap);
    return copy;
}
