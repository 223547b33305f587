// LoadReference: one reference's file merged into the scene and bound to its records. The
// records that survived the last unload find their merged nodes and materials again by name
// and re-apply their overrides; merged nodes without a record get a new one.

#include "helper/loadreference.h"

#include "core/codes.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "core/stringtab.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/diagnostics.h"
#include "helper/filemarks.h"
#include "helper/helperdialogs.h"
#include "helper/nestedordinals.h"
#include "helper/notifications.h"
#include "helper/optiming.h"
#include "helper/referencefile.h"
#include "helper/reflayers.h"
#include "helper/stagedfile.h"
#include "records/MergedModifierNames.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "records/mergedinload.h"
#include "records/unplacedchanges.h"
#include "refanim/RefAnim.h"
#include "resources/resource.h"
#include "sdk/assetuser.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/ui.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The most renames one new material may take to find a name the library does not hold.
constexpr int kMaxMaterialRenames = 100000;

bool Contains(const Tab<INode*>& nodes, INode* node) {
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] == node) return true;
    return false;
}

void RemoveAll(Tab<INode*>& nodes, INode* node) {
    for (int i = nodes.Count() - 1; i >= 0; --i)
        if (nodes[i] == node) nodes.Delete(i, 1);
}

// Notification 68 during a load: a node about to be deleted leaves the list (the parameter).
void DropMergedNode(void* param, NotifyInfo* info) {
    auto* nodes = static_cast<INodeTab*>(param);
    if (nodes && info) RemoveAll(*nodes, static_cast<INode*>(info->callParam));
}

// Notification 67 during a load: nodes that records create while they are applied count as
// merged, unless the host is loading an external-reference tree meanwhile.
void CollectMergedNode(void* param, NotifyInfo* info) {
    auto* nodes = static_cast<INodeTab*>(param);
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (!nodes || !node || GetMergeSuspendCount() > 0 || Contains(*nodes, node)) return;
    nodes->Append(1, &node);
}

// Notification 68 during a load: a node about to be deleted leaves every merged layer.
void DropMergedLayerNode(void* param, NotifyInfo* info) {
    auto* layers = static_cast<Tab<MergedLayer*>*>(param);
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (!layers || !node) return;
    for (int i = 0; i < layers->Count(); ++i) {
        MergedLayer* layer = (*layers)[i];
        if (!layer) continue;
        for (int j = layer->Nodes.Count() - 1; j >= 0; --j) {
            if (layer->Nodes[j] != node) continue;
            layer->Nodes.Delete(j, 1);
            break;
        }
    }
}

// A notification registered for as long as the load runs, also when it fails.
class TemporaryNotification {
public:
    TemporaryNotification(NOTIFYPROC fn, void* param, int code)
        : fn_(fn), param_(param), code_(code) {
        RegisterNotification(fn, param, code);
    }
    ~TemporaryNotification() { End(); }
    TemporaryNotification(const TemporaryNotification&) = delete;
    TemporaryNotification& operator=(const TemporaryNotification&) = delete;
    void End() {
        if (!fn_) return;
        UnRegisterNotification(fn_, param_, code_);
        fn_ = nullptr;
    }

private:
    NOTIFYPROC fn_;
    void* param_;
    int code_;
};

// The merged layers of one load; frees its records.
class MergedLayerList {
public:
    MergedLayerList() = default;
    ~MergedLayerList() { Clear(); }
    MergedLayerList(const MergedLayerList&) = delete;
    MergedLayerList& operator=(const MergedLayerList&) = delete;
    Tab<MergedLayer*>& Layers() { return layers_; }
    MergedLayer* Find(ILayer* layer) {
        for (int i = 0; i < layers_.Count(); ++i)
            if (layers_[i] && layers_[i]->Layer == layer) return layers_[i];
        return nullptr;
    }
    MergedLayer* Add(ILayer* layer, int existed) {
        auto* record = new MergedLayer;
        record->Layer = layer;
        record->Name = layer->GetName();
        record->Existed = existed;
        layers_.Append(1, &record);
        return record;
    }
    void Clear() {
        for (int i = 0; i < layers_.Count(); ++i)
            delete layers_[i];
        layers_.ZeroCount();
    }

private:
    Tab<MergedLayer*> layers_;
};

bool IsDependentOf(ReferenceTarget* target, ReferenceMaker* maker) {
    DependentIterator it(target);
    while (ReferenceMaker* m = it.Next())
        if (m == maker) return true;
    return false;
}

bool IsInLayerList(const Tab<ILayer*>& layers, ILayer* layer) {
    for (int i = 0; i < layers.Count(); ++i)
        if (layers[i] == layer) return true;
    return false;
}

// Resumes a suspended undo system for record creation and suspends it again afterwards.
class UndoResumption {
public:
    UndoResumption() {
        if (theHold.IsSuspended()) {
            theHold.Resume();
            resumed_ = true;
        }
    }
    ~UndoResumption() { End(); }
    UndoResumption(const UndoResumption&) = delete;
    UndoResumption& operator=(const UndoResumption&) = delete;
    void End() {
        if (!resumed_) return;
        theHold.Suspend();
        resumed_ = false;
    }

private:
    bool resumed_ = false;
};

// What one load works on.
struct LoadState {
    explicit LoadState(TorvanesHelper* h) : helper(h) {}
    TorvanesHelper* helper;
    INodeTab merged;
    INodeTab toDelete;
    Tab<ILayer*> layersBefore;
    Tab<Mtl*> newMaterials;
    MergedLayerList layers;
    bool duplicatedNames = false;
    // What the merge read, and the file as the user named it (for the report when it could not
    // be found or read).
    MergeOutcome read;
    WStr fileName;
    // A copy of the file taken before the load, to merge.
    StagedFile* staged = nullptr;
    // The file merged, as found.
    WStr filePath;
    int step = -1;
    double mergeTime = 0.0;
    double initTime = 0.0;
    // The records whose ordinal names the node of their own load (helper/nestedordinals.h):
    // none takes another node of its name in its place.
    std::unordered_set<const RefNode*> renumbered;
    // Those of them kept to the holder's nodes only as the last load's nested references did not
    // list their name: the node they had, where plainly known, still goes first.
    std::unordered_set<const RefNode*> unlisted;
    // Those whose node a nested reference the file no longer holds brought, beside other nodes
    // of the name: a node with nothing of theirs left is another node of the name.
    std::unordered_set<const RefNode*> droppedNested;
};

void NoteLayersBefore(LoadState& load) {
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    for (int i = 1; i < manager->GetLayerCount(); ++i) {
        ILayer* layer = manager->GetLayer(i);
        load.layersBefore.Append(1, &layer);
    }
}

// Content of a nested reference becomes part of this one.
void FlattenNestedReferences(LoadState& load) {
    std::vector<NestedReference>& entries = load.helper->EditNestedReferences();
    std::vector<std::pair<std::size_t, BroughtNodes>> brought;
    for (int i = load.merged.Count() - 1; i >= 0; --i) {
        if (i >= load.merged.Count()) continue;
        TorvanesHelper* nested = GetTorvanesHelperOf(load.merged[i]);
        if (!nested) continue;
        if (!load.helper->GetNestedProxySwap() && nested->NeedsProxySwap())
            load.helper->SetNestedProxySwap(1);
        INode* node = load.merged[i];
        entries.push_back(NoteNestedReference(nested, load.filePath));
        brought.emplace_back(entries.size() - 1, NodesBroughtBy(nested));
        nested->Merge();
        RemoveAll(load.merged, node);
    }
    for (const auto& [entry, nodes] : brought)
        NoteBroughtNodes(entries[entry], nodes, load.merged);
}

void CollectMergedLayers(LoadState& load) {
    // A node has one layer: one that was taken already is in its layer's list. (A scan of the
    // list would grow with the square of a layer's nodes.)
    std::unordered_set<INode*> taken;
    for (int i = 0; i < load.merged.Count(); ++i) {
        INode* node = load.merged[i];
        ILayer* layer = node->GetLayer();
        if (!layer || layer->GetName() == L"0") continue;
        MergedLayer* record = load.layers.Find(layer);
        if (!record) record = load.layers.Add(layer, IsInLayerList(load.layersBefore, layer));
        if (taken.insert(node).second) record->Nodes.Append(1, &node);
    }
    load.step = IDS_STEP_LOAD_LAYERS_COLLECTED;
    // The list grows while it is walked: parents of new layers are recorded up to a layer the
    // reference already holds.
    Tab<MergedLayer*>& layers = load.layers.Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        MergedLayer* record = layers[i];
        ILayer* parent = record->Layer->GetParentLayer();
        if (!parent) continue;
        if (record->Existed && IsDependentOf(parent, load.helper)) continue;
        MergedLayer* parentRecord = load.layers.Find(parent);
        if (!parentRecord)
            parentRecord = load.layers.Add(parent, IsInLayerList(load.layersBefore, parent));
        record->Parent = parentRecord;
    }
}

// The material records of a helper from before a load, by material name in slot order, and by
// material name and the name of a node the material was assigned to. Only these can be bound to
// a merged material: a record the load makes is bound to its own. Each is bound once.
class MaterialRecordsByName {
public:
    explicit MaterialRecordsByName(TorvanesHelper* helper) : helper_(helper) {
        for (int i = 0; i < helper->NumRefMaterials(); ++i)
            if (RefMaterial* record = helper->GetRefMaterial(i)) {
                slots_[record->GetMaterialName().str()].slots.push_back(i);
                for (const WStr& node : record->GetNodeNames())
                    byNode_[Key(record->GetMaterialName(), node)].push_back(i);
            }
    }
    // The first record not yet taken that holds name and was assigned to one of nodes (in
    // their order), or null.
    RefMaterial* FindByNode(const WStr& name, const std::vector<WStr>& nodes) {
        for (const WStr& node : nodes) {
            auto found = byNode_.find(Key(name, node));
            if (found == byNode_.end()) continue;
            for (int slot : found->second) {
                RefMaterial* record = helper_->GetRefMaterial(slot);
                if (record && !taken_.count(record) && record->GetMaterialName() == name)
                    return Take(record);
            }
        }
        return nullptr;
    }
    // The first record of that name not yet taken, or null.
    RefMaterial* FindUnbound(const WStr& name) {
        auto found = slots_.find(name.str());
        if (found == slots_.end()) return nullptr;
        Candidates& candidates = found->second;
        // The records at the front that are taken stay taken: they are passed for good.
        bool allTakenBefore = true;
        for (std::size_t i = candidates.first; i < candidates.slots.size(); ++i) {
            RefMaterial* record = helper_->GetRefMaterial(candidates.slots[i]);
            const bool taken = !record || taken_.count(record);
            if (taken && allTakenBefore) candidates.first = i + 1;
            if (!taken) allTakenBefore = false;
            if (!taken && record->GetMaterialName() == name) return Take(record);
        }
        return nullptr;
    }

private:
    struct Candidates {
        std::vector<int> slots;
        std::size_t first = 0;
    };
    static std::wstring Key(const WStr& material, const WStr& node) {
        return material.str() + L'\n' + node.str();
    }
    RefMaterial* Take(RefMaterial* record) {
        taken_.insert(record);
        return record;
    }
    TorvanesHelper* helper_;
    std::unordered_map<std::wstring, Candidates> slots_;
    std::unordered_map<std::wstring, std::vector<int>> byNode_;
    std::unordered_set<const RefMaterial*> taken_;
};

void BindMaterials(LoadState& load) {
    TorvanesHelper* helper = load.helper;
    // The load's materials in order, each with the names the file gave the nodes it is
    // assigned to.
    std::vector<Mtl*> materials;
    std::unordered_map<Mtl*, std::vector<WStr>> nodesOf;
    for (int i = 0; i < load.merged.Count(); ++i) {
        Mtl* material = load.merged[i]->GetMtl();
        if (!material || GetRefMaterialOf(material)) continue;
        auto [at, isNew] = nodesOf.try_emplace(material);
        if (isNew) materials.push_back(material);
        at->second.push_back(WStr(load.merged[i]->GetName()));
    }
    // The records from before the load: first those that know a node of the material (two
    // materials of one name are told apart by their nodes), then the rest by name in order.
    MaterialRecordsByName earlier(helper);
    std::vector<RefMaterial*> chosen(materials.size(), nullptr);
    for (std::size_t i = 0; i < materials.size(); ++i)
        chosen[i] = earlier.FindByNode(WStr(materials[i]->GetName()), nodesOf[materials[i]]);
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (!chosen[i]) chosen[i] = earlier.FindUnbound(WStr(materials[i]->GetName()));

    for (std::size_t i = 0; i < materials.size(); ++i) {
        Mtl* material = materials[i];
        load.newMaterials.Append(1, &material);
        RefMaterial* found = chosen[i];
        if (!found) {
            helper->AddRefMaterial(material);
            if (auto* made = dynamic_cast<RefMaterial*>(GetRefMaterialOf(material)))
                made->SetNodeNames(nodesOf[material]);
            continue;
        }
        found->Update(material);
        found->SetNodeNames(nodesOf[material]);
        // A record that keeps its own material in the merged one's place (which is then gone)
        // leaves its own to the scene's library.
        if (auto* kept = dynamic_cast<Mtl*>(found->GetTarget()); kept && kept != material)
            load.newMaterials[load.newMaterials.Count() - 1] = kept;
    }
}

void SetAsideDeletedNodes(LoadState& load) {
    const WStrTab& names = load.helper->GetNodesToDelete();
    for (int i = load.merged.Count() - 1; i >= 0; --i) {
        INode* node = load.merged[i];
        if (FindStringInTab(names, WStr(node->GetName())) < 0) continue;
        if (node->IsGroupHead()) node->SetGroupHead(FALSE);
        load.toDelete.Append(1, &node);
        load.merged.Delete(i, 1);
    }
}

// The node records of a helper by merged name, in slot order. A load names tens of thousands
// of nodes; finding each one's records by a scan of every slot would grow with the square.
class RecordsByName {
public:
    // Takes slots from first on.
    RecordsByName(TorvanesHelper* helper, int first) : helper_(helper), taken_(first) {}
    // Adds the slots from the last one taken up to end.
    void TakeUpTo(int end) {
        for (; taken_ < end; ++taken_)
            if (RefNode* record = helper_->GetRefNode(taken_))
                slots_[record->GetNodeName().str()].push_back(taken_);
    }
    // The slots whose record had that name when taken, in slot order.
    const std::vector<int>& Find(const WStr& name) const {
        static const std::vector<int> none;
        auto found = slots_.find(name.str());
        return found == slots_.end() ? none : found->second;
    }

private:
    TorvanesHelper* helper_;
    int taken_;
    std::unordered_map<std::wstring, std::vector<int>> slots_;
};

// The records of a name the load brings several nodes of, whose node as it was last loaded is
// plainly one of them (its parent and its place or colour, more than any other node of the
// name has) and not the one at the record's ordinal: the merged node each takes (its index). A
// file name changed to a file that holds the name twice (the holding file's own node and its
// nested file's) counts the record's ordinal to the holding file, whichever node it was.
// Records counted to this load's nested references, and nodes another record's ordinal
// claims, are left to the ordinals; not those counted to the holder only as the last load's
// nested references did not list their name (unlisted): that says what the holder brought
// last time, and the file name may have changed to a file nesting the one that brought it.
std::unordered_map<const RefNode*, int>
NodesAsLastLoaded(TorvanesHelper* helper, int records, const Tab<INode*>& merged,
                  const std::vector<NodeFileMark>& marks,
                  const std::unordered_set<const RefNode*>& renumbered,
                  const std::unordered_set<const RefNode*>& unlisted) {
    // Parent and place, or parent and colour.
    constexpr int kPlainly = 3;
    std::unordered_map<std::wstring, std::vector<int>> ofName;
    for (int i = 0; i < static_cast<int>(marks.size()) && i < merged.Count(); ++i)
        if (merged[i] && merged[i]->GetName()) ofName[merged[i]->GetName()].push_back(i);
    std::unordered_map<std::wstring, std::unordered_set<int>> claimed;
    for (int j = 0; j < records; ++j)
        if (const RefNode* record = helper->GetRefNode(j))
            claimed[record->GetNodeName().str()].insert(record->GetNodeOrdinal());
    std::unordered_map<const RefNode*, int> out;
    for (int j = 0; j < records; ++j) {
        const RefNode* record = helper->GetRefNode(j);
        if (!record || record->IsNodeLoaded() ||
            (renumbered.contains(record) && !unlisted.contains(record)))
            continue;
        const auto nodes = ofName.find(record->GetNodeName().str());
        if (nodes == ofName.end() || nodes->second.size() < 2) continue;
        const int own = record->GetNodeOrdinal();
        int best = -1, bestAgreement = -1, ownAgreement = -1;
        bool tied = false;
        for (std::size_t k = 0; k < nodes->second.size(); ++k) {
            const int agreement =
                MarkAgreement(record, marks[static_cast<std::size_t>(nodes->second[k])]);
            if (static_cast<int>(k) == own) ownAgreement = agreement;
            if (agreement == bestAgreement) tied = true;
            if (agreement > bestAgreement) {
                best = static_cast<int>(k);
                bestAgreement = agreement;
                tied = false;
            }
        }
        if (tied || bestAgreement < kPlainly || best == own || ownAgreement >= bestAgreement ||
            claimed[nodes->first].contains(best))
            continue;
        out[record] = nodes->second[static_cast<std::size_t>(best)];
    }
    return out;
}

void BindNodes(LoadState& load) {
    TorvanesHelper* helper = load.helper;
    // The records applied meanwhile ask which merged node another record will take.
    MergedNodesInLoad inLoad(helper, load.merged, load.renumbered);
    const int earlier = helper->NumRefNodes();
    // The records from before this load, and those it makes, taken as they appear. A record's
    // merged name is set when it is made and stays while the load runs.
    RecordsByName before(helper, 0);
    before.TakeUpTo(earlier);
    RecordsByName made(helper, earlier);
    auto matches = [&](RefNode* record, const WStr& name) {
        return record && record->GetNodeName() == name;
    };
    // Nodes of one name are told apart by their order among the merged nodes of that name:
    // the ordinal each record keeps from the load that bound it.
    std::unordered_map<std::wstring, int> ofName;
    for (int i = 0; i < load.merged.Count(); ++i)
        ++ofName[WStr(load.merged[i]->GetName()).str()];
    std::unordered_map<std::wstring, int> seen;
    const int mergedAtStart = load.merged.Count();
    // The merged nodes as their files hold them, before any record's override moves one.
    std::vector<NodeFileMark> marks;
    marks.reserve(static_cast<std::size_t>(mergedAtStart));
    for (int i = 0; i < mergedAtStart; ++i)
        marks.push_back(FileMarkOf(load.merged[i]));
    if (!load.read.Unread)
        PairByFileMarks(helper, load.merged, marks, helper->GetNestedReferences());
    const FileMarkSet markSet(load.merged, marks);
    // Which load (the holder's own, or a nested reference's) brings each node of a name.
    const ClaimsByName loads = ClaimsOf(helper->GetNestedReferences());
    inLoad.SetMarks(&markSet);
    const std::unordered_map<const RefNode*, int> markedAt =
        NodesAsLastLoaded(helper, earlier, load.merged, marks, load.renumbered, load.unlisted);
    // The list grows while records are applied (nodes the records create).
    for (int i = 0; i < load.merged.Count(); ++i) {
        INode* node = load.merged[i];
        const WStr name(node->GetName());
        if (i >= mergedAtStart) ++ofName[name.str()];
        const int ordinal = seen[name.str()]++;
        if (GetRefBaseOf(node)) continue;
        // A waiting record whose ordinal is this node's; else, as files without ordinals have
        // it, the first waiting one that cannot find a node of its own.
        const int count = ofName[name.str()];
        RefNode* waiting = nullptr;
        RefNode* fallback = nullptr;
        for (int j : before.Find(name)) {
            RefNode* record = helper->GetRefNode(j);
            if (!matches(record, name) || record->IsNodeLoaded()) continue;
            if (const auto marked = markedAt.find(record); marked != markedAt.end()) {
                if (marked->second != i) continue;
                waiting = record;
                break;
            }
            const int own = record->GetNodeOrdinal();
            const bool renumbered = load.renumbered.contains(record);
            const bool droppedNested =
                load.droppedNested.contains(record) || record->FileMarkOfDroppedNested;
            // Nothing of the node as the file held it last is left, and the file holds that
            // node under another name or holds the name twice (now, or when the node came from
            // a nested reference the file no longer holds): another node of the name. Not
            // when the record is counted to this node's load, at its place, and that load
            // brings no other node of the name: the file the node comes from tells it apart.
            // (Asked last: counting the node's load is the dearest test.)
            auto ownFile = [&] {
                return renumbered && own == ordinal &&
                       NodesOfItsLoad(loads, name, ordinal, ofName[name.str()]) == 1;
            };
            if (i < mergedAtStart && MarksDisagree(record, marks[static_cast<std::size_t>(i)]) &&
                ((ofName[name.str()] > 1 && !ownFile()) || markSet.HoldsRenamed(record) ||
                 droppedNested)) {
                // It waits as another node's: so it does at the loads to come.
                if (droppedNested) record->FileMarkOfDroppedNested = true;
                continue;
            }
            // A node the records created is none that a renumbered record waits for.
            if (own == ordinal && !(renumbered && i >= mergedAtStart)) {
                waiting = record;
                break;
            }
            if (!fallback && !renumbered && (own < 0 || own >= count)) fallback = record;
        }
        if (!waiting) waiting = fallback;
        // An earlier record of the name with its node back, met before the chosen one, and any
        // record of the name this load made, tell of two nodes of one name.
        for (int j : before.Find(name)) {
            RefNode* record = helper->GetRefNode(j);
            if (record == waiting) break;
            if (matches(record, name) && record->IsNodeLoaded()) load.duplicatedNames = true;
        }
        made.TakeUpTo(helper->NumRefNodes());
        for (int j : made.Find(name)) {
            RefNode* record = helper->GetRefNode(j);
            if (matches(record, name) && record->IsNodeLoaded()) load.duplicatedNames = true;
        }
        RefNode* bound = waiting;
        if (waiting)
            waiting->Update(node);
        else
            bound = helper->AddRefNode(node);
        if (bound) bound->SetNodeOrdinal(ordinal);
        if (i < mergedAtStart) SetFileMark(bound, marks[static_cast<std::size_t>(i)]);
    }
}

void ApplyNamePrefix(TorvanesHelper* helper) {
    if (!helper->GetIntParam(kHelperUseNamePrefix)) return;
    const WStr prefix = helper->GetNodeName();
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        if (RefNode* record = helper->GetRefNode(i); record && record->GetTarget())
            record->SetName(prefix);
    for (int i = 0; i < helper->NumRefMaterials(); ++i)
        if (RefMaterial* record = helper->GetRefMaterial(i); record && record->GetTarget())
            record->SetName(prefix);
}

void AddMaterialsToLibrary(LoadState& load) {
    MtlBaseLib* library = host::GetSceneMtls();
    // The library's names, taken only when a new material's name is taken already (and then
    // kept up to date): a shot's library holds the materials of every reference, and a load
    // adds a few of its own, or thousands that would each search the library.
    std::optional<std::unordered_set<std::wstring>> names;
    auto taken = [&](const WStr& name) {
        if (names) return names->contains(name.str());
        if (library->FindMtlByName(name) < 0) return false;
        names.emplace();
        for (int i = 0; i < library->Count(); ++i)
            if (MtlBase* item = (*library)[i]) names->insert(WStr(item->GetName()).str());
        return true;
    };
    for (int i = 0; i < load.newMaterials.Count(); ++i) {
        Mtl* material = load.newMaterials[i];
        if (library->FindMtl(material) >= 0) continue;
        const WStr original = material->GetName();
        WStr name = original;
        for (int round = 0; round < kMaxMaterialRenames && taken(name); ++round)
            IncrementNameSuffix(name);
        if (!(name == original)) {
            material->SetName(name);
            material->NotifyDependents(FOREVER, 0, RefMsgMaterialRenamed, REFBASE_SUPERCLASS_ID,
                                       FALSE);
        }
        library->Add(material);
        if (names) names->insert(WStr(material->GetName()).str());
    }
}

// Everything of a load that can fail. False when nothing was merged (an empty path or a
// refused file), which is no error.
bool RunLoad(LoadState& load) {
    TorvanesHelper* helper = load.helper;
    IParamBlock2* block = helper->GetBlock();
    helper->SetNestedProxySwap(0);
    helper->ReleaseUnusedRefNodes();
    helper->ReleaseUnusedRefMaterials();
    load.step = IDS_STEP_LOAD_CLEANED;

    const MaxSDK::AssetManagement::AssetUser asset = FileToMerge(block);
    NoteLayersBefore(load);
    const bool timing = GetPrintTimes() != 0;
    OperationTimer timer;
    load.fileName = asset.GetFileName();
    if (!MergeFileIntoScene(helper, asset, load.merged, &load.read, load.staged)) {
        helper->SetFileTime(FILETIME{});
        return false;
    }
    load.step = IDS_STEP_LOAD_MERGED;
    if (timing) {
        load.mergeTime = timer.Seconds();
        timer.Start();
    }
    load.filePath = load.staged && load.staged->Found() ? load.staged->SourcePath()
                                                        : ResolveReferencedFile(asset);
    // The time of what was merged: a save that lands meanwhile leaves the file changed for
    // the next comparison.
    helper->SetFileTime(load.read.Time);
    // A file that could not be read leaves the nested files known before: the shot still
    // depends on them.
    std::vector<NestedReference> previous;
    if (!load.read.Unread) previous.swap(helper->EditNestedReferences());
    FlattenNestedReferences(load);
    // The records' ordinals counted to this load's nested references, before the deleted nodes
    // leave the merged ones (the entries count them).
    if (!load.read.Unread) {
        load.droppedNested =
            RecordsOfDroppedNested(helper, previous, helper->EditNestedReferences());
        load.renumbered =
            RenumberNodeOrdinals(helper, previous, helper->EditNestedReferences(), load.merged,
                                 &load.unlisted, helper->IsFileSwitched());
        helper->SetNestedReferencesListed(true);
        helper->SetFileSwitched(false);
    }

    UndoResumption undo;
    CollectMergedLayers(load);
    Tab<MergedLayer*>* layers = &load.layers.Layers();
    TemporaryNotification layerDeleted(&DropMergedLayer, layers, NOTIFY_LAYER_DELETED);
    TemporaryNotification layerNodeDeleted(&DropMergedLayerNode, layers,
                                           NOTIFY_SCENE_PRE_DELETED_NODE);
    load.step = IDS_STEP_LOAD_LAYERS_PARENT_COLLECTED;

    helper->ClearRefAnims();
    BindMaterials(load);
    ReportUnplacedMaterials(helper, load.newMaterials);
    load.step = IDS_STEP_LOAD_MATERIALS_MONITORED;
    SetAsideDeletedNodes(load);
    load.step = IDS_STEP_LOAD_NODES_TO_DELETE_COLLECTED;

    {
        TemporaryNotification dropDeleted(&DropMergedNode, &load.toDelete,
                                          NOTIFY_SCENE_PRE_DELETED_NODE);
        TemporaryNotification dropMerged(&DropMergedNode, &load.merged,
                                         NOTIFY_SCENE_PRE_DELETED_NODE);
        TemporaryNotification collect(&CollectMergedNode, &load.merged, NOTIFY_NODE_CREATED);
        // Before the first record changes a modifier that several merged nodes share.
        const MergedModifierNames mergedNames(load.merged);
        BindNodes(load);
        load.step = IDS_STEP_LOAD_NODES_MONITORED;
        ApplyNamePrefix(helper);
        AddMaterialsToLibrary(load);
        load.step = IDS_STEP_LOAD_MATERIALS_ADDED_TO_SCENE;
    }
    // Children of a deleted node (new in the file, or the user's) stay where they are.
    if (load.toDelete.Count() > 0)
        GetCOREInterface9()->DeleteNodes(load.toDelete, true, true, false);
    load.step = IDS_STEP_LOAD_NODES_DELETED;

    layerDeleted.End();
    layerNodeDeleted.End();
    helper->UpdateMergedLayers(*layers);
    load.layers.Clear();
    const Tab<RefAnim*> records = helper->GetRefAnims();
    for (int i = 0; i < records.Count(); ++i)
        if (records[i]) records[i]->AfterOverride();

    undo.End();
    if (timing) load.initTime = timer.Seconds();
    load.step = IDS_STEP_LOAD_PRELOADED;
    return true;
}

// Reports a failed load (which unloads the reference and ends a bracket the load began) and
// deletes what it merged.
void FailLoad(LoadState& load, bool beganBracket, const MAXException* inner) {
    WStr text;
    text.printf(L"Error Loading Reference\nMerged Nodes: %d", load.merged.Count());
    ReportHelperError(load.helper, text, TRUE, beganBracket && GetOperationOpenFlag(), load.step,
                      inner);
    try {
        PruneNodeTab(&load.merged);
        if (load.merged.Count() > 0)
            GetCOREInterface9()->DeleteNodes(load.merged, false, true, false);
    } catch (...) {
        // The scene stays usable; what could not be deleted stays.
    }
}

} // namespace

MaxSDK::AssetManagement::AssetUser FileToMerge(IParamBlock2* block) {
    const bool render = IsRenderInProgress() || GetCOREInterface()->IsNetworkRenderServer();
    const ParamID proxySwitch = render ? kHelperUseProxyInRender : kHelperUseProxyInViewport;
    return block->GetAssetUser(block->GetInt(proxySwitch, 0) ? kHelperProxyFileName
                                                             : kHelperFileName);
}

int LoadReference(TorvanesHelper* helper, StagedFile* staged) {
    const int bracketWasOpen = GetOperationOpenFlag();
    IParamBlock2* block = helper->GetBlock();
    if (helper->IsLoaded() || !block) return 0;
    BroadcastNotification(LoadBeginNotification, helper);
    if (!block->GetInt(kHelperActive, 0)) {
        BroadcastNotification(LoadEndNotification, helper);
        return 0;
    }

    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int previousState = GetOperationState();
    SetOperationState(OpLoad);
    const bool beganBracket = !bracketWasOpen;
    if (beganBracket) BeginOperation();

    LoadState load(helper);
    load.staged = staged;
    bool succeeded = false;
    try {
        succeeded = RunLoad(load);
    } catch (const MAXException& e) {
        FailLoad(load, beganBracket, &e);
        return 0;
    } catch (...) {
        FailLoad(load, beganBracket, nullptr);
        return 0;
    }

    SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO);
    load.step = IDS_STEP_LOAD_UNDO_CLEARED;
    // Records left without their node (gone from the file, or the file was not read): what the
    // user linked below them waits for them where it was.
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        if (RefNode* record = helper->GetRefNode(i)) record->SettleChildrenWithoutNode();
    if (beganBracket) EndOperation();
    if (succeeded) {
        helper->SetLoaded(1);
        helper->SetContentUnread(load.read.Unread);
        if (GetPrintTimes()) {
            the_listener->edit_stream->printf(L"\nQZ Merge Time: %f\nQZ Initialization Time: %f\n",
                                              load.mergeTime, load.initTime);
            the_listener->edit_stream->flush();
        }
        GetCOREInterface()->PushPrompt(L"Reference Loaded");
    }
    if (load.read.Unread) ReportUnreadFile(load.fileName, load.read.Missing);
    SetOperationState(previousState);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    BroadcastNotification(LoadEndNotification, helper);

    if (load.duplicatedNames && IsHostNotQuiet() && GetShowDuplicatedNamesWarning())
        WarnDuplicatedNames(helper, load.merged);
    // A file that could not be read leaves the reference loaded without content (its records
    // wait for the file), but the load did not bring what it was asked for.
    return succeeded && !load.read.Unread ? 1 : 0;
}
