// The post-save: everything the pre-save changed for the host's write is put back, so that
// the scene is as it was before the save and does not count as changed.

#include "core/errors.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "core/transfer.h"
#include "helper/TorvanesHelper.h"
#include "helper/helperlists.h"
#include "helper/savestate.h"
#include "helper/scenesave.h"
#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/ui.h"

using namespace scenesave;

namespace {

void PrintLine(const wchar_t* format, double seconds) {
    WStr line;
    line.printf(format, seconds);
    the_listener->edit_stream->puts(line.data());
    the_listener->edit_stream->flush();
}

void RestoreNodeContent() {
    Tab<NodeWithData>& list = State().NodesWithData;
    DisableRefMsgs();
    try {
        for (int i = 0; i < list.Count(); ++i) {
            INode* node = list[i].Node;
            if (list[i].Controller) node->ReplaceReference(NODE_TM_REF, list[i].Controller);
            node->ReplaceReference(NODE_OBJECT_REF, list[i].ObjectRef);
            node->ReplaceReference(NODE_MTL_REF, list[i].Material);
        }
    } catch (...) {
        EnableRefMsgs();
        throw;
    }
    EnableRefMsgs();
    list.ZeroCount();
}

void RemoveAuxiliaryNodes() {
    Tab<NodeWithAuxNode>& list = State().NodesWithAuxNode;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list[i].AuxNode) continue;
        TransferDependents(list[i].AuxNode, list[i].Node, FALSE);
        GetCOREInterface()->DeleteNode(list[i].AuxNode, TRUE, TRUE);
    }
    list.ZeroCount();
}

// Children that came back last move to their places again: from the first one out of place
// on, each is attached again in the noted order.
void RestoreChildOrder(const ChildOrder& order) {
    INode* parent = order.Parent;
    INodeTab noted;
    for (int i = 0; i < order.Children.Count(); ++i) {
        INode* child = GetCOREInterface()->GetINodeByHandle(order.Children[i]);
        if (child && child->GetParentNode() == parent) noted.AppendNode(child);
    }
    int first = 0;
    while (first < noted.Count() && first < parent->NumberOfChildren() &&
           parent->GetChildNode(first) == noted[first])
        ++first;
    for (int i = first; i < noted.Count(); ++i)
        parent->AttachChild(noted[i], FALSE);
}

void RelinkNodes() {
    Interface* ip = GetCOREInterface();
    const BOOL quiet = ip->GetQuietMode(FALSE);
    ip->SetQuietMode(TRUE);
    Tab<NodeToRelink>& list = State().NodesToRelink;
    try {
        for (int i = 0; i < list.Count(); ++i)
            if (list[i].OwnParent) list[i].OwnParent->AttachChild(list[i].Child, FALSE);
        for (const ChildOrder& order : State().ChildOrders)
            RestoreChildOrder(order);
    } catch (...) {
        ip->SetQuietMode(quiet);
        throw;
    }
    ip->SetQuietMode(quiet);
    list.ZeroCount();
    State().ChildOrders.clear();
}

// Removes the hidden entries "QZTXR", the last first.
void RemoveHiddenEntries() {
    const wchar_t* text = LoadResourceString(IDS_XREF_ENTRY_NAME);
    const WStr name(text ? text : L"QZTXR");
    INode* root = GetCOREInterface()->GetRootNode();
    for (int i = root->GetXRefFileCount() - 1; i >= 0; --i)
        if (root->GetXRefFile(i).GetFileName() == name) root->DeleteXRefFile(i);
    State().EntryMade = 0;
}

// Whether the host wrote the scene file: the post-save names a written file, and the host
// cleared the save-required flag for the scene it wrote (a save of nodes leaves it).
bool HostWroteScene(NotifyInfo* info) {
    return info && info->callParam && !GetCOREInterface()->IsSceneSaveRequired();
}

} // namespace

void PostSaveCallback(void*, NotifyInfo* info) {
    if (GetOperationState() == OpSaveAs) return;
    SaveState& s = State();
    int step = -1;
    try {
        const bool wroteScene = HostWroteScene(info);
        const bool timing = GetPrintTimes() != 0;
        host::PerformanceTimer total;
        if (timing) PrintLine(L"\nQZ Save Time: %f", s.SaveTimer.ElapsedSeconds());
        const bool made = s.HolderNode || s.EntryMade;
        if (!made && !s.PreSaveBegun) {
            SetOperationState(OpIdle);
            return;
        }
        if (made) {
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            SetOperationState(OpPostSave);
            RestoreNodeContent();
            step = IDS_STEP_POSTSAVE_LIGHTING_RESTORE;
            RemoveAuxiliaryNodes();
            step = IDS_STEP_POSTSAVE_LIGHTING_RESTORE_2;
            RelinkNodes();
            step = IDS_STEP_POSTSAVE_LINKING_RESTORE;
            if (!s.SavedMerged) {
                for (int i = 0; i < AllHelpers().Count(); ++i)
                    AllHelpers()[i]->RestoreRecordStates();
                step = IDS_STEP_POSTSAVE_RESTORE;
            }
            if (s.HolderNode) GetCOREInterface()->DeleteNode(s.HolderNode, TRUE, FALSE);
            s.HolderNode = nullptr;
            s.SaveHolder = nullptr;
            RemoveHiddenEntries();
            // What the two handlers changed does not make the scene count as changed; a save
            // that wrote no scene leaves the scene as changed as it was.
            GetCOREInterface()->SetSaveRequiredFlag(wroteScene ? FALSE : s.SaveRequiredBefore);
            if (timing) PrintLine(L"\nQZ PostSave Time: %f\n", total.ElapsedSeconds());
        }
        SetOperationState(OpIdle);
        s.PreSaveBegun = 0;
        if (s.SavedMerged) {
            s.SavedMerged = 0;
            ReloadProxySwaps();
        }
        RestoreWorkbenchSelection();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    } catch (const MAXException& e) {
        ReportError(WStr(L"Error Saving Reference in PostSave"), step, &e);
        SetOperationState(OpIdle);
    } catch (...) {
        ReportError(WStr(L"Unknown Error Saving Reference in PostSave"), step, nullptr);
        SetOperationState(OpIdle);
    }
}
