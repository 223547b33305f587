// The Particle Flow source record when its reference is unloaded, saved, duplicated or dismissed,
// and when the host copies it.

#include "core/EmptyBaseObject.h"
#include "core/RefHolder.h"
#include "core/opstate.h"
#include "records/OperationStateScope.h"
#include "records/RefNode.h"
#include "sdk/inode.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/superclasses.h"
#include "types/PFSourceEntries.h"
#include "types/RefAnimPFSource.h"

namespace {

// Returns true only when the node was added; a null node or one already gathered leaves the list
// as it is and returns false, which callers use to avoid walking a node twice.
bool AppendOnce(Tab<INode*>& nodes, INode* node) {
    if (!node) return false;
    for (int k = 0; k < nodes.Count(); ++k)
        if (nodes[k] == node) return false;
    nodes.Append(1, &node);
    return true;
}

// Goes from the node to its object reference, the Particle Flow object and the action-list
// interface in turn; a null at any step gives null.
IPFActionList* ActionListOfNode(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    Object* pf = obj ? GetPFObject(obj) : nullptr;
    return pf ? dynamic_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
}

// Appends the user's own nodes of the flow that starts at an action list: its actions that are
// no nodes of a reference, and the lists such a test is wired to, with theirs.
void AppendLocalFlow(IPFActionList* actions, Tab<INode*>& nodes) {
    for (int i = 0; actions && i < actions->NumActions(); ++i) {
        INode* action = actions->GetAction(i);
        // Nodes that carry a reference's node record are skipped. A failed AppendOnce also stops
        // the walk at a node gathered before, so a flow whose tests wire back to an earlier list
        // ends instead of recursing forever.
        if (!action || GetRefNodeOf(action) || !AppendOnce(nodes, action)) continue;
        if (!IPFActionList::IsTest(action)) continue;
        Object* pf = GetPFObject(action->GetObjectRef());
        auto* test = pf ? dynamic_cast<IPFTest*>(pf->GetInterface(PFTEST_INTERFACE)) : nullptr;
        // Only a test leads on to another list. That list is gathered and walked the same way,
        // unless it belongs to a reference or was reached before.
        INode* next = test ? test->GetNextActionList(action) : nullptr;
        if (next && !GetRefNodeOf(next) && AppendOnce(nodes, next))
            AppendLocalFlow(ActionListOfNode(next), nodes);
    }
}

} // namespace

void RefAnimPFSource::AppendLocalActions(INode* list, Tab<INode*>& nodes) {
    AppendLocalFlow(ActionListOfNode(list), nodes);
}

// Gathers in three passes: the nodes of the user's added actions, then the local flow of the
// tracked action list, then each added connection that is not a reference's node, together with
// its flow. AppendOnce keeps a node reached by more than one pass to a single entry.
void RefAnimPFSource::AppendLocalNodes(Tab<INode*>& nodes) {
    for (int i = 0; i < AddedActions.Count(); ++i)
        AppendOnce(nodes, AddedActions[i]->Action);
    AppendLocalFlow(ActionListOf(), nodes);
    for (int c = 0; c < AddedConnections.Count(); ++c) {
        INode* list = AddedConnections[c];
        if (!list || GetRefNodeOf(list)) continue;
        AppendOnce(nodes, list);
        AppendLocalActions(list, nodes);
    }
}

void RefAnimPFSource::UnregisterCollectCallbacks() {
    UnRegisterNotification(&RefreshAfterSave, this, NOTIFY_FILE_POST_SAVE);
    UnRegisterNotification(&ForgetHandedOverNode, this, NOTIFY_SCENE_PRE_DELETED_NODE);
    UnRegisterNotification(&RestoreClonedActionObjects, this, NOTIFY_POST_NODES_CLONED);
}

// Skips the user's added entries and entries whose node is gone. It answers true at the first file
// action whose reference record, freshly updated, reports local dependents.
bool RefAnimPFSource::HasActionWithLocalDependents() {
    for (int i = 0; i < MonitoredActions.Count(); ++i) {
        const MonitoredAction* m = MonitoredActions[i];
        INode* action = m->Added ? nullptr : m->LiveAction();
        if (!action) continue;
        RefNode* record = GetRefNodeOf(action);
        if (!record) continue;
        record->UpdateLocalDependents();
        if (record->HasLocalDependents()) return true;
    }
    return false;
}

// Acts only on a node whose parent is a non-root node with the Particle Flow parent class; the
// link is cut in every operation state.
void RefAnimPFSource::LeaveParticleFlowParent(INode* node) {
    INode* parent = node->GetParentNode();
    Object* parentObj = parent && !parent->IsRootNode() ? parent->GetObjectRef() : nullptr;
    if (!parentObj || parentObj->ClassID() != PF_PARENT_CLASS_ID) return;
    node->Detach(0, 0);
    // A save and a duplicate leave the scene as it was: the link comes back once they have
    // ended.
    const int state = GetOperationState();
    if (state != OpPreSaveCollect && state != OpDuplicate) return;
    DetachedParent = parent;
    DetachedParentId = NodeIdentity::Of(parent);
    DetachedSource = node;
    DetachedSourceId = NodeIdentity::Of(node);
}

// Leaves the node with an empty placeholder object and wraps each action's object in a one-slot
// RefHolder that keeps a reference to it; ResetStoredData undoes both. The deletion callback is
// registered first, so deleting the node later clears HandedOverNode before anything reads it.
void RefAnimPFSource::HandOver(INode* node) {
    HandedOver = 1;
    RegisterNotification(&ForgetHandedOverNode, this, NOTIFY_SCENE_PRE_DELETED_NODE);
    HandedOverNode = node;
    node->SetObjectRef(new EmptyBaseObject());
    if (IPFActionList* list = ActionListOf()) {
        for (int i = 0; i < list->NumActions(); ++i) {
            INode* action = list->GetAction(i);
            if (!action) continue;
            auto* holder = new RefHolder();
            holder->SetNumRefs(1);
            holder->ReplaceReference(0, action->GetObjectRef());
            action->SetObjectRef(holder);
        }
    }
}

void RefAnimPFSource::Collect(Animatable* root) {
    RefAnim::Collect(root);
    if (!Anim) return;
    // Only a record with user-added actions, or with a file action whose reference has local
    // dependents, prepares its node; otherwise only the save callback below can apply.
    if (AddedActions.Count() != 0 || HasActionWithLocalDependents()) {
        auto* node = dynamic_cast<INode*>(root);
        if (IsSource > 0 && node) LeaveParticleFlowParent(node);
        if (!OwnerNode && node) ReplaceReference(1, node);
        Object* tracked = dynamic_cast<Object*>(static_cast<Animatable*>(Anim));
        const bool duplicate = GetOperationState() == OpDuplicate;
        // Hand-over happens only during a duplicate, and only when root is a node whose object
        // reference is the tracked object itself.
        const bool handOver = duplicate && node && root->SuperClassID() == SCLASS_NODE && tracked &&
                              node->GetObjectRef() == tracked;
        if (handOver) HandOver(node);
        // The duplicate's end gives the objects, and the parent link, back.
        if (handOver || (duplicate && DetachedSource)) {
            RefAnim* self = this;
            GetDeferredRecordList().Append(1, &self);
        }
    }
    if (GetOperationState() == OpPreSaveCollect) {
        // Unregistering first keeps a single registration when the record is collected more than
        // once before the save ends.
        UnRegisterNotification(&RefreshAfterSave, this, NOTIFY_FILE_POST_SAVE);
        RegisterNotification(&RefreshAfterSave, this, NOTIFY_FILE_POST_SAVE);
    }
}

void RefAnimPFSource::RefreshAfterSave(void* param, NotifyInfo*) {
    auto* record = static_cast<RefAnimPFSource*>(param);
    {
        // The save's own writes are no user edit.
        OperationStateScope postSave(OpPostSave);
        if (IPFActionList* list = record->ActionListOf()) {
            if (list->IsCollapsed())
                list->Collapse();
            else
                list->Expand();
        }
        record->RelinkParent();
    }
    UnRegisterNotification(&RefreshAfterSave, record, NOTIFY_FILE_POST_SAVE);
}

void RefAnimPFSource::RelinkParent() {
    INode* parent = DetachedParentId.Live(DetachedParent);
    INode* child = DetachedSourceId.Live(DetachedSource);
    // Live gives null for a node that no longer exists. The link is restored only while the source
    // still sits at the scene root, so a source the user has parented elsewhere keeps that parent;
    // the stored pointers are cleared either way.
    if (parent && child && child->GetParentNode() && child->GetParentNode()->IsRootNode())
        parent->AttachChild(child, 0);
    DetachedParent = DetachedSource = nullptr;
}

void RefAnimPFSource::ReturnHeldActionObjects() {
    IPFActionList* list = ActionListOf();
    if (!list) return;
    for (int i = 0; i < list->NumActions(); ++i) {
        INode* action = list->GetAction(i);
        Object* obj = action ? action->GetObjectRef() : nullptr;
        // Only actions whose object is a RefHolder are touched, and the object in its slot 0 goes
        // back only when it is a helper.
        if (!obj || obj->ClassID() != RefHolder::kClassID) continue;
        auto* held = dynamic_cast<Object*>(obj->GetReference(0));
        if (held && held->SuperClassID() == SCLASS_HELPER) action->SetObjectRef(held);
    }
}

void RefAnimPFSource::ResetStoredData() {
    Object* tracked = dynamic_cast<Object*>(static_cast<Animatable*>(Anim));
    // The tracked object returns only while the node still holds the empty placeholder; a node
    // deleted in the meantime was cleared by ForgetHandedOverNode, and a node given another object
    // keeps it.
    if (tracked && HandedOverNode) {
        Object* placeholder = HandedOverNode->GetObjectRef();
        if (placeholder && placeholder->ClassID() == EmptyBaseObject::kClassID)
            HandedOverNode->SetObjectRef(tracked);
    }
    HandedOver = 0;
    ReturnHeldActionObjects();
    RelinkParent();
    UnRegisterNotification(&ForgetHandedOverNode, this, NOTIFY_SCENE_PRE_DELETED_NODE);
}

void RefAnimPFSource::ForgetHandedOverNode(void* param, NotifyInfo* info) {
    auto* record = static_cast<RefAnimPFSource*>(param);
    // callParam is the node about to be deleted; only a match with the handed-over node clears it.
    if (info && info->callParam && info->callParam == record->HandedOverNode)
        record->HandedOverNode = nullptr;
}

RefTargetHandle RefAnimPFSource::Clone(RemapDir& remap) {
    // The copy gets fresh entries for every list, so neither record frees the other's. Reference
    // slots from 2 hold the added actions in order and then the added connections: with three
    // added actions, connection 0 is in slot 5.
    auto* copy = new RefAnimPFSource(IsSource);
    BaseClone(this, copy, remap);
    AppendEntryCopies(ToggledActions, copy->ToggledActions);
    if (AddedActions.Count() != 0) {
        for (int i = 0; i < AddedActions.Count(); ++i) {
            auto* a = new AddedAction(*AddedActions[i]);
            a->Action = nullptr;
            copy->AddedActions.Append(1, &a);
        }
        // The copy holds the same nodes, not clones of them.
        for (int i = 0; i < AddedActions.Count(); ++i)
            copy->ReplaceReference(2 + i, AddedActions[i]->Action);
        // Keyed to the copy; it puts the held action objects back once the nodes are cloned.
        RegisterNotification(&RestoreClonedActionObjects, copy, NOTIFY_POST_NODES_CLONED);
    }
    const int added = copy->AddedActions.Count();
    // The copy's connection entries start null and take their nodes through slots 2 + added + i.
    copy->AddedConnections.SetCount(AddedConnections.Count());
    for (int i = 0; i < AddedConnections.Count(); ++i)
        copy->AddedConnections[i] = nullptr;
    for (int i = 0; i < AddedConnections.Count(); ++i)
        copy->ReplaceReference(2 + added + i, AddedConnections[i]);
    AppendEntryCopies(DeletedConnections, copy->DeletedConnections);
    AppendEntryCopies(RemovedActions, copy->RemovedActions);
    copy->FileActions = FileActions;
    copy->FileEvents = FileEvents;
    return copy;
}

void RefAnimPFSource::RestoreClonedActionObjects(void* param, NotifyInfo*) {
    auto* copy = static_cast<RefAnimPFSource*>(param);
    // Only a copy still bound to a tracked object puts back the held objects; the callback removes
    // itself in either case.
    if (copy->GetAnim()) copy->ReturnHeldActionObjects();
    UnRegisterNotification(&RestoreClonedActionObjects, copy, NOTIFY_POST_NODES_CLONED);
}

void RefAnimPFSource::OnHelperEvent(Tab<INode*>& nodes) {
    AppendLocalNodes(nodes);
}
