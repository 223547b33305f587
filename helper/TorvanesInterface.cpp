// The static script interface "Torvanes" and the routines behind it. Indices are positions in
// the helper list (every helper node in depth-first order from the scene root); they reach the
// routines 0-based, and invalid ones are skipped.

#include "helper/TorvanesInterface.h"

#include "core/browse.h"
#include "core/names.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/pathutil.h"
#include "core/settings.h"
#include "core/stringtab.h"
#include "core/stringtable.h"
#include "core/windowutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/debugactions.h"
#include "helper/helperdialogs.h"
#include "helper/loadreference.h"
#include "helper/referencetools.h"
#include "resources/resource.h"
#include "sdk/fp.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/pfobject.h"

#include <unordered_set>

namespace {

// The helper of a node of the helper list (whose object has the helper's class).
TorvanesHelper* HelperOfListedNode(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return obj && obj->ClassID() == TORVANESHELPER_CLASS_ID ? static_cast<TorvanesHelper*>(obj)
                                                            : nullptr;
}

bool IsValidIndex(const INodeTab& nodes, int index) {
    return index >= 0 && index < nodes.Count() && nodes[index];
}

// Runs op on the helper at each valid index, in the given order, in one bracket.
template <class Op> void ForEachIndexInBracket(const Tab<int>& indices, Op op) {
    if (indices.Count() == 0) return;
    const INodeTab nodes = GetTorvaneNodes();
    if (nodes.Count() == 0) return;
    const bool beganBracket = !GetOperationOpenFlag();
    if (beganBracket) BeginOperation();
    for (int i = 0; i < indices.Count(); ++i) {
        if (!IsValidIndex(nodes, indices[i])) continue;
        if (TorvanesHelper* helper = HelperOfListedNode(nodes[indices[i]])) op(helper);
    }
    if (beganBracket && GetOperationOpenFlag()) EndOperation();
}

// Deletes the nodes as one bulk removal: no manager refresh per deleted helper, one at the end.
void RemoveHelperNodes(INodeTab& nodes) {
    SetBulkRemoving(1);
    try {
        if (nodes.Count() > 0) GetCOREInterface9()->DeleteNodes(nodes, true, true, false);
        RefreshManager();
    } catch (...) {
        // Whatever went wrong was reported where it happened.
    }
    SetBulkRemoving(0);
}

TorvanesHelper* CreateHelper() {
    return static_cast<TorvanesHelper*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
}

const Tab<int>& IndexList(FPParams* p, int i, Tab<int>& empty) {
    const Tab<int>* list = (*p)[i].i_tab;
    return list ? *list : empty;
}

// Function and property ids of the interface.
enum : FunctionID {
    kAddTorvane = 0,
    kAddTorvaneDialog = 1,
    kNumTorvanes = 2,
    kGetTorvane = 3,
    kGetAllTorvanes = 4,
    kRemoveAllTorvanes = 5,
    kReloadTorvanes = 6,
    kRemoveTorvanes = 7,
    kResetTorvanes = 8,
    kDuplicateTorvanes = 9,
    kMergeTorvanes = 10,
    kOpenManager = 11,
    kCloseManager = 12,
    kIsManagerOpen = 13,
    kAbout = 14,
    kPrintTimes = 17,
    kAction = 18,
    kMergeForNetworkRender = 19,
    kSetMergeForNetworkRender = 20,
    kSaveRefsAsMerged = 21,
    kSetSaveRefsAsMerged = 22,
    kGetShowDuplicatedNamesWarning = 23,
    kSetShowDuplicatedNamesWarning = 24,
    kGetSaveTorvanesAsMerged = 25,
    kSetSaveTorvanesAsMerged = 26,
    kAdvancedReset = 27,
};

constexpr const wchar_t* kIndices = L"array of indices";

class TorvanesInterface : public FPInterfaceDesc {
public:
    static constexpr Interface_ID kID{0x9663DFA5, 0x4F273881};

    TorvanesInterface()
        : FPInterfaceDesc(
              kID, L"Torvanes", 0, nullptr, FP_CORE,
              {
                  {kAddTorvane,
                   L"AddTorvane",
                   TYPE_INODE,
                   {{L"fileName", TYPE_STRING},
                    FPKeyword(L"proxyFileName", TYPE_STRING, FPValue::String(L"")),
                    FPKeyword(L"load", TYPE_BOOL, FPValue::Bool(TRUE)),
                    FPKeyword(L"active", TYPE_BOOL, FPValue::Bool(TRUE)),
                    FPKeyword(L"proxyViewport", TYPE_BOOL, FPValue::Bool(FALSE)),
                    FPKeyword(L"proxyRender", TYPE_BOOL, FPValue::Bool(FALSE))}},
                  {kAddTorvaneDialog, L"AddTorvaneDialog", TYPE_VOID},
                  {kNumTorvanes, L"NumTorvanes", TYPE_INT},
                  {kGetTorvane, L"GetTorvane", TYPE_INODE, {{L"index", TYPE_INDEX}}},
                  {kGetAllTorvanes, L"GetAllTorvanes", TYPE_INODE_TAB},
                  {kRemoveAllTorvanes, L"RemoveAllTorvanes", TYPE_VOID},
                  {kReloadTorvanes, L"ReloadTorvanes", TYPE_VOID, {{kIndices, TYPE_INDEX_TAB}}},
                  {kRemoveTorvanes, L"RemoveTorvanes", TYPE_VOID, {{kIndices, TYPE_INDEX_TAB}}},
                  {kResetTorvanes, L"ResetTorvanes", TYPE_VOID, {{kIndices, TYPE_INDEX_TAB}}},
                  {kDuplicateTorvanes,
                   L"DuplicateTorvanes",
                   TYPE_VOID,
                   {{kIndices, TYPE_INDEX_TAB}}},
                  {kMergeTorvanes, L"MergeTorvanes", TYPE_VOID, {{kIndices, TYPE_INDEX_TAB}}},
                  {kOpenManager, L"OpenManager", TYPE_VOID},
                  {kCloseManager, L"CloseManager", TYPE_VOID},
                  {kIsManagerOpen, L"IsManagerOpen", TYPE_BOOL},
                  {kAbout, L"About", TYPE_VOID},
                  {kPrintTimes, L"PrintTimes", TYPE_VOID, {{L"state", TYPE_BOOL}}},
                  {kAction,
                   L"Action",
                   TYPE_VOID,
                   {{L"index", TYPE_INT},
                    FPKeyword(L"ref", TYPE_REFTARG, FPValue::Null(TYPE_REFTARG)),
                    FPKeyword(L"interface", TYPE_INTERFACE, FPValue::Null(TYPE_INTERFACE)),
                    FPKeyword(L"index2", TYPE_INT, FPValue::Int(0)),
                    FPKeyword(L"index3", TYPE_INT, FPValue::Int(0)),
                    FPKeyword(L"value", TYPE_FLOAT, FPValue::Float(0.0f))}},
                  {kMergeForNetworkRender, L"MergeForNetworkRender", TYPE_BOOL},
                  {kSetMergeForNetworkRender,
                   L"SetMergeForNetworkRender",
                   TYPE_VOID,
                   {{L"state", TYPE_BOOL}}},
                  {kSaveRefsAsMerged, L"SaveRefsAsMerged", TYPE_BOOL},
                  {kSetSaveRefsAsMerged,
                   L"SetSaveRefsAsMerged",
                   TYPE_VOID,
                   {{L"state", TYPE_BOOL}}},
                  {kAdvancedReset,
                   L"AdvancedReset",
                   TYPE_VOID,
                   {FPKeyword(L"selection", TYPE_INT, FPValue::Int(1)),
                    FPKeyword(L"category", TYPE_BITARRAY, FPValue::Null(TYPE_BITARRAY)),
                    FPKeyword(L"parameters", TYPE_BITARRAY, FPValue::Null(TYPE_BITARRAY)),
                    FPKeyword(L"references", TYPE_INDEX_TAB, FPValue::Null(TYPE_INDEX_TAB)),
                    FPKeyword(L"nodes", TYPE_INODE_TAB, FPValue::Null(TYPE_INODE_TAB))}},
              },
              {
                  {kGetShowDuplicatedNamesWarning, kSetShowDuplicatedNamesWarning,
                   L"ShowDuplicatedNamesWarning", TYPE_BOOL},
                  {kGetSaveTorvanesAsMerged, kSetSaveTorvanesAsMerged, L"SaveTorvanesAsMerged",
                   TYPE_BOOL},
              }) {}

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        Tab<int> none;
        switch (fid) {
        case kAddTorvane:
            result = FPValue::Node(
                AddTorvane((*p)[0].s, (*p)[1].s, (*p)[2].i, (*p)[3].i, (*p)[4].i, (*p)[5].i));
            break;
        case kAddTorvaneDialog:
            AddTorvaneDialog();
            break;
        case kNumTorvanes:
            result = FPValue::Int(GetTorvaneNodes().Count());
            break;
        case kGetTorvane: {
            const INodeTab nodes = GetTorvaneNodes();
            const int index = (*p)[0].i;
            result = IsValidIndex(nodes, index) ? FPValue::Node(nodes[index])
                                                : FPValue::Null(TYPE_INODE);
            break;
        }
        case kGetAllTorvanes:
            result = FPValue::NodeTab(GetAllTorvanes());
            break;
        case kRemoveAllTorvanes:
            RemoveAllTorvanes();
            break;
        case kReloadTorvanes:
            ReloadTorvanes(IndexList(p, 0, none));
            break;
        case kRemoveTorvanes:
            RemoveTorvanes(IndexList(p, 0, none));
            break;
        case kResetTorvanes:
            ResetTorvanes(IndexList(p, 0, none));
            break;
        case kMergeTorvanes:
            MergeTorvanes(IndexList(p, 0, none));
            break;
        case kOpenManager:
            RunMAXScript(L"OpenTorvanesManager()", 0, nullptr, 0);
            break;
        case kCloseManager:
            CloseManager();
            break;
        case kIsManagerOpen:
            result = FPValue::Bool(IsManagerShown() ? TRUE : FALSE);
            break;
        case kPrintTimes:
            SetPrintTimes((*p)[0].i ? 1 : 0);
            break;
        case kMergeForNetworkRender:
            result = FPValue::Bool(GetMergeForNetworkRender());
            break;
        case kSetMergeForNetworkRender:
            SetMergeForNetworkRender((*p)[0].i ? 1 : 0);
            break;
        case kSaveRefsAsMerged:
        case kGetSaveTorvanesAsMerged:
            result = FPValue::Bool(GetSaveTorvanesAsMerged());
            break;
        case kSetSaveRefsAsMerged:
        case kSetSaveTorvanesAsMerged:
            SetSaveTorvanesAsMerged((*p)[0].i ? 1 : 0);
            break;
        case kGetShowDuplicatedNamesWarning:
            result = FPValue::Bool(GetShowDuplicatedNamesWarning());
            break;
        case kSetShowDuplicatedNamesWarning:
            SetShowDuplicatedNamesWarning((*p)[0].i ? 1 : 0);
            break;
        case kDuplicateTorvanes:
            DuplicateTorvanes(IndexList(p, 0, none));
            break;
        case kAbout:
            ShowAboutBox();
            break;
        case kAction:
            RunStaticAction((*p)[0].i, (*p)[1].r, (*p)[2].fpi, (*p)[3].i, (*p)[4].i, (*p)[5].f);
            break;
        case kAdvancedReset:
            AdvancedReset((*p)[0].i, (*p)[1].bits, (*p)[2].bits, (*p)[3].i_tab, (*p)[4].n_tab);
            break;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
        return FPS_OK;
    }
};

TorvanesInterface theTorvanesInterface;

} // namespace

INode* AddTorvane(const WStr& fileName, const WStr& proxyFileName, BOOL load, BOOL active,
                  BOOL proxyViewport, BOOL proxyRender) {
    Interface13* ip = GetCOREInterface13();
    auto* placeholder = static_cast<Object*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, PF_ENGINE_CLASS_ID)));
    INode* node = ip->CreateObjectNode(placeholder);
    node->Freeze(TRUE);
    TorvanesHelper* helper = CreateHelper();
    node->SetObjectRef(helper);
    node->SetName(MakeUniqueTorvaneName(TorvaneNameForFile(fileName)));
    ILayer* current = ip->GetLayerManager()->GetCurrentLayer();
    if (current && node->GetLayer() != current) current->AddToLayer(node);

    helper->SetAccessorEnabled(0);
    if (IParamBlock2* block = helper->GetBlock()) {
        block->SetValue(kHelperActive, 0, active ? 1 : 0);
        block->SetValue(kHelperFileName, 0, fileName.data());
        block->SetValue(kHelperProxyFileName, 0, proxyFileName.data());
        block->SetValue(kHelperUseProxyInViewport, 0, proxyViewport ? 1 : 0);
        block->SetValue(kHelperUseProxyInRender, 0, proxyRender ? 1 : 0);
    }
    if (load) LoadReference(helper);
    helper->SetAccessorEnabled(1);
    RefreshManager();
    return node;
}

void AddTorvaneDialog() {
    const WStr key(LoadResourceString(IDS_INI_LASTFILEDIR));
    WStr folder;
    GetIniString(key, folder);
    WStrTab chosen;
    if (!BrowseForMaxFiles(folder, L"Select One or More Reference Files", &chosen)) {
        ClearStringTab(chosen);
        return;
    }
    // Only the new references show as selected in the manager.
    const INodeTab nodes = GetTorvaneNodes();
    for (int i = 0; i < nodes.Count(); ++i)
        if (TorvanesHelper* helper = HelperOfListedNode(nodes[i]); helper && helper->GetBlock())
            helper->GetBlock()->SetValue(kHelperSelectedInManager, 0, 0);

    WStr lastFolder;
    if (chosen.Count() == 1) {
        AddTorvane(*chosen[0], WStr(), TRUE, TRUE, FALSE, FALSE);
        lastFolder = GetFolderOfPath(*chosen[0]);
    } else if (chosen.Count() >= 2) {
        BeginOperation();
        for (int i = 1; i < chosen.Count(); ++i)
            AddTorvane(JoinPath(*chosen[0], *chosen[i]), WStr(), TRUE, TRUE, FALSE, FALSE);
        EndOperation();
        lastFolder = *chosen[0];
    }
    ClearStringTab(chosen);
    if (!lastFolder.isNull()) SetIniString(key, lastFolder);
}

Tab<INode*> GetAllTorvanes() {
    return GetTorvaneNodes();
}

void RemoveAllTorvanes() {
    INodeTab nodes = GetTorvaneNodes();
    RemoveHelperNodes(nodes);
}

void RemoveTorvanes(const Tab<int>& indices) {
    const INodeTab all = indices.Count() > 0 ? GetTorvaneNodes() : INodeTab();
    if (all.Count() == 0) {
        // A manual deletion afterwards still refreshes the manager.
        SetBulkRemoving(0);
        return;
    }
    INodeTab nodes;
    std::unordered_set<INode*> listed;
    for (int i = 0; i < indices.Count(); ++i) {
        if (!IsValidIndex(all, indices[i])) continue;
        INode* node = all[indices[i]];
        if (listed.insert(node).second) nodes.Append(1, &node);
    }
    RemoveHelperNodes(nodes);
}

void ReloadTorvanes(const Tab<int>& indices) {
    ForEachIndexInBracket(indices, [](TorvanesHelper* helper) { helper->Reload(); });
}

void ResetTorvanes(const Tab<int>& indices) {
    ForEachIndexInBracket(indices, [](TorvanesHelper* helper) { helper->Reset(); });
}

void MergeTorvanes(const Tab<int>& indices) {
    if (indices.Count() == 0) return;
    const INodeTab nodes = GetTorvaneNodes();
    // A merge deletes the helper's node: a repeated index would reach a deleted node.
    std::unordered_set<int> merged;
    for (int i = 0; i < indices.Count(); ++i) {
        if (!IsValidIndex(nodes, indices[i]) || !merged.insert(indices[i]).second) continue;
        if (TorvanesHelper* helper = HelperOfListedNode(nodes[indices[i]])) helper->Merge();
    }
}
