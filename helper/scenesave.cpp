// The pre-save: the host writes what is in the scene, so before it writes the referenced
// content leaves what it will write. Referenced nodes without local dependents go under the
// tree of a hidden, disabled external-reference entry, whose content the host never writes;
// nodes that local items depend on stay with placeholders (or hand their dependents to an
// auxiliary node) while a holder node under that tree keeps their own content alive. A merged
// save instead writes the content and leaves the helpers out.

#include "helper/scenesave.h"

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/EmptyShape.h"
#include "core/errors.h"
#include "core/exclusions.h"
#include "core/modstack.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/placeholders.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "core/tempfolders.h"
#include "core/transfer.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/helperlists.h"
#include "helper/savestate.h"
#include "records/RefNode.h"
#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/ui.h"

namespace scenesave {

SaveState& State() {
    static SaveState state;
    return state;
}

void ReloadProxySwaps() {
    // A reload may take helpers out of the list (a nested reference merged into its outer
    // one): each helper of the list as it stood is reloaded only while it still exists.
    const Tab<TorvanesHelper*> helpers = AllHelpers();
    for (int i = 0; i < helpers.Count(); ++i) {
        bool listed = false;
        for (int j = 0; j < AllHelpers().Count() && !listed; ++j)
            listed = AllHelpers()[j] == helpers[i];
        if (listed && helpers[i]->NeedsProxySwap()) helpers[i]->ReloadFile();
    }
}

} // namespace scenesave

using namespace scenesave;

namespace {

// A node that gets placeholders for the save, with the transform they hold, and the helper
// whose placeholders it takes.
struct HandOver {
    INode* Node = nullptr;
    Matrix3 TM;
    TorvanesHelper* Helper = nullptr;
};

void AddHandOver(Tab<HandOver>& list, INode* node, const Matrix3& tm, TorvanesHelper* helper) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i].Node == node) return;
    HandOver entry{node, tm, helper};
    list.Append(1, &entry);
}

// Entries without a layer are dropped before the host writes the helpers: the names it saves
// and the layer references it saves then stay in step.
void DropLayerlessEntries(TorvanesHelper* helper) {
    Tab<RefLayer*>& entries = helper->EditRefLayers();
    for (int k = entries.Count() - 1; k >= 0; --k) {
        if (entries[k] && entries[k]->Layer) continue;
        delete entries[k];
        entries.Delete(k, 1);
    }
}

void AddRelink(INode* child, INode* ownParent, INode* tempParent) {
    NodeToRelink entry{child, ownParent, tempParent};
    State().NodesToRelink.Append(1, &entry);
}

bool IsPlaceholderNode(INode* node) {
    Control* tm = node->GetTMController();
    if (tm && tm->ClassID() == EmptyController::kClassID) return true;
    Object* base = GetNodeBaseObject(node);
    return base && (base->ClassID() == EmptyBaseObject::kClassID ||
                    base->ClassID() == EmptyShape::kClassID);
}

// Helpers of other scenes (a helper under a foreign root) are not part of this save and are
// forgotten.
void DropForeignHelpers(INode* root) {
    Tab<TorvanesHelper*>& helpers = AllHelpers();
    for (int i = helpers.Count() - 1; i >= 0; --i) {
        INode* helperRoot = helpers[i] ? helpers[i]->GetSceneRoot() : nullptr;
        if (!helperRoot || helperRoot != root) helpers.Delete(i, 1);
    }
}

// The hidden entry's tree: a disabled, hidden entry "QZTXR" of the scene root, whose file is
// never read. One left in the scene by the file it was opened from is taken again.
INode* MakeHiddenTree(INode* root) {
    const wchar_t* text = LoadResourceString(IDS_XREF_ENTRY_NAME);
    const WStr name(text ? text : L"QZTXR");
    int entry = -1;
    for (int i = root->GetXRefFileCount() - 1; i >= 0; --i) {
        if (!(root->GetXRefFile(i).GetFileName() == name)) continue;
        if (entry >= 0) root->DeleteXRefFile(entry);
        entry = i;
    }
    if (entry < 0) {
        const MaxSDK::AssetManagement::AssetUser asset =
            MaxSDK::AssetManagement::IAssetManager::GetInstance()->GetAsset(
                name.data(), MaxSDK::AssetManagement::kXRefAsset);
        root->AddNewXRefFile(asset, FALSE, TRUE);
        entry = root->GetXRefFileCount() - 1;
    }
    root->SetXRefFlags(entry, XREF_HIDDEN | XREF_DISABLED, TRUE);
    State().EntryMade = 1;
    return root->GetXRefTree(entry);
}

// The nodes of persisting references linked below a node that leaves the file stay in it, at
// the root, with what is below them.
void KeepPersistedChildren(INode* node, INode* root) {
    for (int c = 0; c < node->NumberOfChildren(); ++c) {
        INode* child = node->GetChildNode(c);
        RefNode* record = child ? GetRefNodeOf(child) : nullptr;
        if (record && record->IsPersistRef()) AddRelink(child, node, root);
    }
}

// An ordinary save: which nodes leave, which keep placeholders, which hand their dependents
// to an auxiliary node.
void PlanOrdinarySave(INode* root, INode* hiddenRoot, TimeValue t, Tab<HandOver>& handOver) {
    const Tab<TorvanesHelper*>& helpers = AllHelpers();
    // Links across references matter only where some reference is kept in the scene.
    bool anyPersisting = false;
    for (int h = 0; h < helpers.Count() && !anyPersisting; ++h)
        anyPersisting = helpers[h]->GetIntParam(kHelperPersistRef) != 0;
    for (int h = 0; h < helpers.Count(); ++h) {
        TorvanesHelper* helper = helpers[h];
        // A reference kept in the scene is saved with its content.
        if (helper->GetIntParam(kHelperPersistRef)) continue;
        for (int r = 0; r < helper->NumRefNodes(); ++r) {
            RefNode* record = helper->GetRefNode(r);
            INode* node = record ? record->GetNode() : nullptr;
            INode* parent = node ? node->GetParentNode() : nullptr;
            if (!parent) continue;
            if (record->TestOverrideFlags(OvrChildren)) {
                // The user's children of a referenced node stay in the file, under the root.
                for (int c = 0; c < record->Children.Count(); ++c) {
                    INode* child = record->Children[c];
                    if (child && child->GetParentNode())
                        AddRelink(child, child->GetParentNode(), root);
                }
            }
            RefNode* parentRecord = GetRefNodeOf(parent);
            if (anyPersisting &&
                !(record->HasLocalDependents() && CanKeepNodeWithPlaceholders(node)))
                KeepPersistedChildren(node, root);
            if (record->HasLocalDependents()) {
                if (CanKeepNodeWithPlaceholders(node)) {
                    Matrix3 tm = node->GetNodeTM(t);
                    bool toRoot = true;
                    auto* localParent =
                        record->Parent && record->Parent->SuperClassID() == SCLASS_NODE
                            ? static_cast<INode*>(record->Parent)
                            : nullptr;
                    if ((!parentRecord || !parentRecord->HasLocalDependents()) && localParent) {
                        toRoot = false;
                        tm = tm * Inverse(localParent->GetNodeTM(t));
                    }
                    if (!record->TestOverrideFlags(OvrOSModsReleased))
                        AddHandOver(handOver, node, tm, helper);
                    if (toRoot) AddRelink(node, parent, root);
                    continue;
                }
                NodeWithAuxNode aux{node, nullptr};
                State().NodesWithAuxNode.Append(1, &aux);
            }
            // A node under a referenced parent that leaves anyway goes with it; below a node
            // that stays in the file (kept with placeholders, or persisting) it leaves alone.
            if (!parentRecord || (anyPersisting && parentRecord->IsPersistRef()) ||
                (parentRecord->HasLocalDependents() && CanKeepNodeWithPlaceholders(parent)))
                AddRelink(node, parent, hiddenRoot);
        }
    }
}

// A merged save: the helpers leave and the kept nodes of unloaded references become dummies.
void PlanMergedSave(INode* root, INode* hiddenRoot, TimeValue t, Tab<HandOver>& handOver) {
    INodeTab helperNodes = GetTorvaneNodes();
    for (int i = 0; i < helperNodes.Count(); ++i)
        AddRelink(helperNodes[i], helperNodes[i]->GetParentNode(), hiddenRoot);
    INodeTab nodes = CollectDescendants(root);
    for (int i = 0; i < nodes.Count(); ++i) {
        if (!IsPlaceholderNode(nodes[i])) continue;
        RefNode* record = GetRefNodeOf(nodes[i]);
        TorvanesHelper* helper = record ? record->GetHelper() : nullptr;
        if (!helper && AllHelpers().Count() > 0) helper = AllHelpers()[0];
        AddHandOver(handOver, nodes[i], nodes[i]->GetNodeTM(t), helper);
    }
}

// The nodes' own content goes to the holder; they take placeholders.
void HandOverContent(Tab<HandOver>& handOver) {
    SaveState& s = State();
    const int base = s.SaveHolder->NumRefs();
    s.SaveHolder->SetNumRefs(base + 3 * handOver.Count());
    for (int i = 0; i < handOver.Count(); ++i) {
        INode* node = handOver[i].Node;
        NodeWithData data{node, node->GetTMController(), node->GetObjOrWSMRef(), node->GetMtl()};
        s.SaveHolder->ReplaceReference(base + 3 * i, data.Controller);
        s.SaveHolder->ReplaceReference(base + 3 * i + 1, data.ObjectRef);
        s.SaveHolder->ReplaceReference(base + 3 * i + 2, data.Material);
        s.NodesWithData.Append(1, &data);
        if (handOver[i].Helper) handOver[i].Helper->ReplaceWithPlaceholders(node, handOver[i].TM);
    }
}

// Stand-ins of the same name take the dependents of nodes that cannot hold placeholders.
void MakeAuxiliaryNodes(TimeValue t) {
    Interface* ip = GetCOREInterface();
    Tab<NodeWithAuxNode>& list = State().NodesWithAuxNode;
    for (int i = 0; i < list.Count(); ++i) {
        INode* node = list[i].Node;
        INode* aux =
            ip->CreateObjectNode(CreatePlaceholderObject(GetNodeBaseObject(node)), node->GetName());
        Matrix3 tm = node->GetNodeTM(t);
        aux->SetTMController(new EmptyController(tm));
        list[i].AuxNode = aux;
        TransferDependents(node, aux, FALSE);
    }
}

void NoteChildOrders() {
    std::vector<ChildOrder>& orders = State().ChildOrders;
    orders.clear();
    const Tab<NodeToRelink>& relinks = State().NodesToRelink;
    for (int i = 0; i < relinks.Count(); ++i) {
        INode* parent = relinks[i].OwnParent;
        bool noted = !parent;
        for (std::size_t j = 0; j < orders.size() && !noted; ++j)
            noted = orders[j].Parent == parent;
        if (noted) continue;
        ChildOrder order;
        order.Parent = parent;
        for (int c = 0; c < parent->NumberOfChildren(); ++c) {
            const ULONG handle = parent->GetChildNode(c)->GetHandle();
            order.Children.Append(1, &handle);
        }
        orders.push_back(std::move(order));
    }
}

// The scene's lights are found once for every helper of the pre-save (unless an operation
// already gathers them).
class LightsFoundOnce {
public:
    LightsFoundOnce() : began_(!IsGatheringLightsOnce()) {
        if (began_) BeginGatheringLightsOnce();
    }
    ~LightsFoundOnce() {
        if (began_) EndGatheringLightsOnce();
    }
    LightsFoundOnce(const LightsFoundOnce&) = delete;
    LightsFoundOnce& operator=(const LightsFoundOnce&) = delete;

private:
    bool began_;
};

void PrintPreSaveTimes(double collect, double total) {
    WStr line;
    line.printf(L"\nQZ Collect Time: %f\nQZ PreSave Time: %f", collect, total);
    the_listener->edit_stream->puts(line.data());
    the_listener->edit_stream->flush();
}

} // namespace

BOOL CanKeepNodeWithPlaceholders(INode* node) {
    Control* tm = node ? node->GetTMController() : nullptr;
    return tm && tm->IsReplaceable() && !node->GetBoneNodeOnOff();
}

int IsSavedMerged() {
    return State().SavedMerged;
}

bool IsMergedSaveOf(const WStr& fileName) {
    return (GetMergeForNetworkRender() && IsInTempFolder(fileName)) || GetSaveTorvanesAsMerged();
}

void PreSaveCallback(void*, NotifyInfo* info) {
    if (GetOperationState() == OpSaveAs) return;
    SaveState& s = State();
    int step = -1;
    try {
        const bool timing = GetPrintTimes() != 0;
        host::PerformanceTimer total;
        s.SaveRequiredBefore = GetCOREInterface()->IsSceneSaveRequired();
        const auto* fileName = info ? static_cast<const wchar_t*>(info->callParam) : nullptr;
        SetSavingFileName(WStr(fileName ? fileName : L""));
        if (AllHelpers().Count() == 0) {
            SetOperationState(OpPreSaveHold);
            return;
        }
        s.PreSaveBegun = 1;
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        ParkWorkbenchTrackSet();

        Interface* ip = GetCOREInterface();
        INode* root = ip->GetRootNode();
        const TimeValue t = ip->GetTime();
        DropForeignHelpers(root);
        // Layer entries without a layer would not line up with their saved names; group
        // changes still waiting for the idle point are recorded before the records collect.
        for (int i = 0; i < AllHelpers().Count(); ++i) {
            DropLayerlessEntries(AllHelpers()[i]);
            AllHelpers()[i]->DeliverNodeEvents();
        }
        step = IDS_STEP_PRESAVE_CLEANED;

        const WStr saving = GetSavingFileName();
        s.SavedMerged = IsMergedSaveOf(saving) ? 1 : 0;
        if (s.SavedMerged) {
            // The render-side proxy choice is what a merged file keeps.
            SetRenderInProgress(1);
            ReloadProxySwaps();
            SetRenderInProgress(0);
        }
        SetOperationState(OpPreSaveCollect);

        INode* hiddenRoot = MakeHiddenTree(root);
        s.SaveHolder = new RefHolder();
        s.HolderNode = ip->CreateObjectNode(s.SaveHolder, L"QZHN");
        hiddenRoot->AttachChild(s.HolderNode, FALSE);
        s.NodesWithData.ZeroCount();
        s.NodesWithAuxNode.ZeroCount();
        s.NodesToRelink.ZeroCount();
        s.ChildOrders.clear();

        Tab<HandOver> handOver;
        double collectTime = 0.0;
        if (!s.SavedMerged) {
            {
                const LightsFoundOnce lights;
                for (int i = 0; i < AllHelpers().Count(); ++i) {
                    RecordLightExclusions(AllHelpers()[i]);
                    RecordLightNodeListsMisc(AllHelpers()[i]);
                }
            }
            RecordSelectionSetMembership();
            host::PerformanceTimer collect;
            for (int i = 0; i < AllHelpers().Count(); ++i)
                AllHelpers()[i]->CollectRecords();
            step = IDS_STEP_PRESAVE_REMEMBERED;
            collectTime = collect.ElapsedSeconds();
            PlanOrdinarySave(root, hiddenRoot, t, handOver);
        } else {
            PlanMergedSave(root, hiddenRoot, t, handOver);
        }

        step = IDS_STEP_PRESAVE_LINKING;
        HandOverContent(handOver);
        step = IDS_STEP_PRESAVE_LOCDEP_COLLECT;
        MakeAuxiliaryNodes(t);
        step = IDS_STEP_PRESAVE_LIGHTING_2;
        NoteChildOrders();
        for (int i = 0; i < s.NodesToRelink.Count(); ++i)
            s.NodesToRelink[i].TempParent->AttachChild(s.NodesToRelink[i].Child, FALSE);
        step = IDS_STEP_PRESAVE_LINKING;
        if (timing) {
            PrintPreSaveTimes(collectTime, total.ElapsedSeconds());
            s.SaveTimer.Start();
        }
        SetOperationState(OpPreSaveHold);
    } catch (const MAXException& e) {
        ReportError(WStr(L"Error Saving Scene in PreSave"), step, &e);
        SetOperationState(OpIdle);
    } catch (...) {
        ReportError(WStr(L"Unknown Error Saving Scene in PreSave"), step, nullptr);
        SetOperationState(OpIdle);
    }
}
