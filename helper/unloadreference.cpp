// UnloadReference: the reference's content leaves the scene while its records keep what they
// need to re-apply the user's overrides at the next load. Nodes that local items depend on stay,
// with placeholder contents; everything else of the reference is deleted.

#include "helper/unloadreference.h"

#include "core/EmptyController.h"
#include "core/codes.h"
#include "core/dependents.h"
#include "core/exclusions.h"
#include "core/opstate.h"
#include "core/placeholders.h"
#include "core/settings.h"
#include "core/transfer.h"
#include "core/windowutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/diagnostics.h"
#include "helper/optiming.h"
#include "records/RefNode.h"
#include "records/RefNodeLinks.h"
#include "resources/resource.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/ui.h"

#include <vector>

namespace {

// The transform part of a change message.
constexpr PartID kPartTransform = 0x1000;

struct NodeWithTM {
    INode* node;
    Matrix3 tm;
};

// A new node of the old node's name with a placeholder object and an EmptyController holding
// tm takes over everything that referred to the old node.
void RecreateAsPlaceholder(INode* old, const Matrix3& tm) {
    Object* obj = old->GetObjectRef();
    Object* placeholder = CreatePlaceholderObject(obj ? obj->FindBaseObject() : nullptr);
    INode* node = GetCOREInterface()->CreateObjectNode(placeholder, old->GetName());
    auto* controller = new EmptyController(tm);
    node->SetTMController(controller);
    controller->NotifyDependents(FOREVER, kPartTransform, REFMSG_CHANGE);
    TransferDependents(old, node, 1);
}

// Notification 68 while the unload deletes: a node that was to keep its place gets a
// placeholder node instead (the parameter is the list of such nodes).
void SwapControllersOnDelete(void* param, NotifyInfo* info) {
    auto* placeholders = static_cast<std::vector<NodeWithTM>*>(param);
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (!placeholders || !node) return;
    for (auto it = placeholders->begin(); it != placeholders->end(); ++it) {
        if (it->node != node) continue;
        placeholders->erase(it);
        RecreateAsPlaceholder(node, node->GetNodeTM(GetCOREInterface()->GetTime()));
        return;
    }
}

// The undo system during an unload: resumed when suspended, and inside an open hold the
// unload's changes form one nested entry "QZU"; put back however the unload ends.
class UnloadUndoScope {
public:
    UnloadUndoScope() {
        if (theHold.IsSuspended()) {
            theHold.Resume();
            resumed_ = true;
        }
        if (theHold.Holding()) {
            theHold.Begin();
            begun_ = true;
        }
    }
    ~UnloadUndoScope() { End(); }
    UnloadUndoScope(const UnloadUndoScope&) = delete;
    UnloadUndoScope& operator=(const UnloadUndoScope&) = delete;
    void End() {
        if (begun_) theHold.Accept(L"QZU");
        if (resumed_) theHold.Suspend();
        begun_ = resumed_ = false;
    }

private:
    bool resumed_ = false;
    bool begun_ = false;
};

struct UnloadTimes {
    OperationTimer total;
    double collect = 0.0;
    double deletion = 0.0;
};

void RunUnload(TorvanesHelper* helper, int& step, UnloadTimes& times, bool beganBracket) {
    Interface9* ip = GetCOREInterface9();
    SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO);
    step = IDS_STEP_UNLOAD_UNDO_CLEARED;
    // Group changes still waiting for the idle point are recorded before the records collect.
    helper->DeliverNodeEvents();
    const int previousState = GetOperationState();
    SetOperationState(OpUnload);
    helper->SetNestedProxySwap(0);
    const TimeValue t = ip->GetTime();
    UnloadUndoScope undo;
    step = IDS_STEP_UNLOAD_HOLD_CHECKED;

    RecordLightExclusions(helper);
    RecordLightNodeListsMisc(helper);
    const bool timing = GetPrintTimes() != 0;
    OperationTimer timer;
    helper->CollectRecords();
    step = IDS_STEP_UNLOAD_REMEMBERED;
    if (timing) times.collect = timer.Seconds();

    INodeTab toDelete;
    std::vector<NodeWithTM> recreate;
    std::vector<NodeWithTM> placeholders;
    // The helper's own node stays whatever record names it: deleting a helper dismisses its
    // reference, which would unload again.
    INode* own = FindNodeOfObject(helper);
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        INode* node = record ? record->GetNode() : nullptr;
        if (!node || node == own) continue;
        if (!record->HasLocalDependents()) {
            toDelete.Append(1, &node);
        } else if (record->TestOverrideFlags(OvrOSModsReleased)) {
            // Its own object-space modifiers were released: it stays as it is.
        } else {
            record->NodeLoaded = 0;
            const Matrix3 tm = node->GetNodeTM(t);
            Control* controller = node->GetTMController();
            if (controller && !controller->IsReplaceable()) {
                recreate.push_back({node, tm});
                toDelete.Append(1, &node);
            } else {
                placeholders.push_back({node, tm});
            }
        }
    }
    step = IDS_STEP_UNLOAD_LIGHTENED;

    // What the user linked to referenced nodes (own nodes, other references' nodes) stays in
    // the scene, at its place in the world.
    ReleasePlan plan;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (record && record->GetNode() && record->GetNode() != own) record->PlanRelease(t, plan);
    }
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (record && record->GetNode() && record->GetNode() != own)
            record->ReleaseLinkedNodes(t, plan);
    }
    for (const NodeWithTM& entry : recreate)
        RecreateAsPlaceholder(entry.node, entry.tm);

    step = IDS_STEP_UNLOAD_LIGHTING2;
    timer.Start();
    RegisterNotification(&SwapControllersOnDelete, &placeholders, NOTIFY_SCENE_PRE_DELETED_NODE);
    try {
        if (toDelete.Count() > 0) ip->DeleteNodes(toDelete, false, false, false);
    } catch (...) {
        UnRegisterNotification(&SwapControllersOnDelete, &placeholders,
                               NOTIFY_SCENE_PRE_DELETED_NODE);
        throw;
    }
    UnRegisterNotification(&SwapControllersOnDelete, &placeholders, NOTIFY_SCENE_PRE_DELETED_NODE);
    step = IDS_STEP_UNLOAD_NODES_DELETED;
    if (timing) times.deletion = timer.Seconds();

    for (const NodeWithTM& entry : placeholders)
        helper->ReplaceWithPlaceholders(entry.node, entry.tm);
    step = IDS_STEP_UNLOAD_LIGHTING_NORMAL;
    undo.End();

    SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO);
    step = IDS_STEP_UNLOAD_UNDO_CLEARED;
    if (beganBracket) EndOperation();
    helper->SetLoaded(0);
    helper->SetContentUnread(false);
    SetOperationState(previousState);
}

// One-shot notification 69 after a helper's node was deleted: the manager shows the list without
// it, and the deletion cannot be undone (its reference's content is gone).
void RefreshAfterHelperDelete(void* param, NotifyInfo*) {
    UnRegisterNotification(&RefreshAfterHelperDelete, param, NOTIFY_SCENE_POST_DELETED_NODE);
    RefreshManager();
    SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO);
}

} // namespace

void UnloadReference(TorvanesHelper* helper) {
    const bool beganBracket = !GetOperationOpenFlag();
    BroadcastNotification(UnloadBeginNotification, helper);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    UnloadTimes times;
    if (beganBracket) BeginOperation();

    int step = -1;
    try {
        RunUnload(helper, step, times, beganBracket);
    } catch (const MAXException& e) {
        ReportHelperError(helper, L"Error Unloading Reference", FALSE,
                          beganBracket && GetOperationOpenFlag(), step, &e);
        return;
    } catch (...) {
        ReportHelperError(helper, L"Unknown Error Unloading Reference", FALSE,
                          beganBracket && GetOperationOpenFlag(), step, nullptr);
        return;
    }

    if (GetPrintTimes()) {
        the_listener->edit_stream->printf(
            L"\nQZ Collect Time: %f\nQZ Delete Time: %f\nQZ Total Unloading Time: %f",
            times.collect, times.deletion, times.total.Seconds());
        the_listener->edit_stream->flush();
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    BroadcastNotification(UnloadEndNotification, helper);
}

BOOL CanTakePlaceholder(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    if (!obj) return TRUE;
    const SClass_ID superClass = obj->SuperClassID();
    const Class_ID cls = obj->ClassID();
    if (superClass == SCLASS_GEOMOBJECT && cls.PartA() == PF_SOURCE_CLASS_ID.PartA()) return FALSE;
    if (superClass == SCLASS_HELPER &&
        (IPFActionList::IsAction(node) || cls.PartB() == PF_ENGINE_CLASS_ID.PartB()))
        return FALSE;
    return TRUE;
}

void DismissDeletedHelper(void*, NotifyInfo* info) {
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    TorvanesHelper* helper = node ? GetTorvanesHelperOf(node) : nullptr;
    if (!helper) return;
    helper->Dismiss();
    if (!IsBulkRemoving())
        RegisterNotification(&RefreshAfterHelperDelete, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
}
