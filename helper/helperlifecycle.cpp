// A helper's life in the process: the lists of helpers, what every helper registers with the
// host when it is made (its layer-deletion notification; the node-event watch and the
// scene-wide notifications for the first one; the queue of helpers read from a file) and
// gives back when it goes.

#include "core/codes.h"
#include "core/names.h"
#include "core/stringtab.h"
#include "helper/TorvanesHelper.h"
#include "helper/fileopen.h"
#include "helper/helperlists.h"
#include "helper/notifications.h"
#include "helper/reflayers.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/object.h"
#include "sdk/sceneevents.h"

namespace {

// The one watch over the scene's node events for every helper: the host gathers each event
// once, however many references the scene holds. Group changes reach the node records as the
// node's own message.
class NodeCallback : public INodeEventCallback {
public:
    void GroupChanged(NodeKeyTab& nodes) override {
        Interface* ip = GetCOREInterface();
        for (int i = 0; i < nodes.Count(); ++i) {
            INode* node = ip->GetINodeByHandle(nodes[i]);
            if (!node) continue;
            node->NotifyDependents(FOREVER, 0, RefMsgNodeEvent, NOTIFY_ALL_SCLASSES, FALSE);
        }
    }
};

// The watch is registered while any helper exists.
struct NodeWatch {
    NodeCallback callback;
    CallbackKey key = 0;
};

// Kept for the whole process: the host's manager may hold the callback until the very end.
NodeWatch& Watch() {
    static auto* watch = new NodeWatch();
    return *watch;
}

void StartNodeWatch() {
    NodeWatch& watch = Watch();
    if (watch.key) return;
    if (ISceneEventManager* events = GetISceneEventManager())
        watch.key = events->RegisterCallback(&watch.callback, FALSE, 0, FALSE);
}

void StopNodeWatch() {
    NodeWatch& watch = Watch();
    if (!watch.key) return;
    if (ISceneEventManager* events = GetISceneEventManager()) events->UnRegisterCallback(watch.key);
    watch.key = 0;
}

// The names of the scene's helper nodes (nodes below the scene's root whose own object is a
// helper), from the list of helpers rather than from every node of the scene.
void CollectHelperNodeNames(std::unordered_set<std::wstring>& names) {
    INode* root = GetCOREInterface()->GetRootNode();
    const Tab<TorvanesHelper*>& helpers = AllHelpers();
    for (int i = 0; i < helpers.Count(); ++i) {
        DependentIterator it(helpers[i]);
        while (ReferenceMaker* maker = it.Next()) {
            if (maker->SuperClassID() != SCLASS_NODE) continue;
            auto* node = static_cast<INode*>(maker);
            if (node->GetObjectRef() != helpers[i]) continue;
            INode* up = node->GetParentNode();
            while (up && !up->IsRootNode())
                up = up->GetParentNode();
            if (up != root) continue;
            if (const wchar_t* name = node->GetName()) names.insert(name);
        }
    }
}

[[maybe_unused]] const bool namesSourceSet =
    (SetTorvaneNodeNamesSource(&CollectHelperNodeNames), true);

void RemoveHelper(Tab<TorvanesHelper*>& list, TorvanesHelper* helper) {
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list[i] == helper) list.Delete(i, 1);
}

} // namespace

Tab<TorvanesHelper*>& AllHelpers() {
    static Tab<TorvanesHelper*> helpers;
    return helpers;
}

Tab<TorvanesHelper*>& PendingHelpers() {
    static Tab<TorvanesHelper*> helpers;
    return helpers;
}

TorvanesHelper::TorvanesHelper(BOOL loading) {
    TorvanesHelper* self = this;
    if (loading) {
        Tab<TorvanesHelper*>& pending = PendingHelpers();
        if (pending.Count() == 0) {
            // One registration per queue, also when an earlier queue emptied without its pass.
            for (int code : {NOTIFY_FILE_POST_OPEN, PostMergeNotification}) {
                UnRegisterNotification(ProcessPendingHelpers, nullptr, code);
                RegisterNotification(ProcessPendingHelpers, nullptr, code);
            }
        }
        pending.Append(1, &self);
    }
    StartNodeWatch();
    RegisterNotification(DropDeletedLayer, this, NOTIFY_LAYER_DELETED);
    RegisterSceneWideCallbacks();
    AllHelpers().Append(1, &self);
}

void TorvanesHelper::SetMadeForWrite() {
    MadeForWrite = true;
    RemoveHelper(AllHelpers(), this);
    RemoveHelper(PendingHelpers(), this);
}

void TorvanesHelper::DeliverNodeEvents() {
    if (ISceneEventManager* events = GetISceneEventManager(); events && Watch().key)
        events->TriggerMessages(Watch().key);
}

TorvanesHelper::~TorvanesHelper() {
    DeleteAllRefs();
    RemoveHelper(AllHelpers(), this);
    // The pass over a file's helpers must not reach one that is gone.
    RemoveHelper(PendingHelpers(), this);
    if (AllHelpers().Count() == 0) StopNodeWatch();
    UnRegisterNotification(DropDeletedLayer, this, NOTIFY_LAYER_DELETED);
    ClearStringTab(NodesToDelete);
    for (int i = 0; i < RefLayers.Count(); ++i)
        delete RefLayers[i];
    RefLayers.ZeroCount();
    for (int i = 0; i < RenamedLayers.Count(); ++i)
        delete RenamedLayers[i];
    RenamedLayers.ZeroCount();
}

TorvanesHelper* GetTorvanesHelperOf(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    Object* base = obj ? obj->FindBaseObject() : nullptr;
    if (!base || base->SuperClassID() != SCLASS_HELPER ||
        base->ClassID() != TORVANESHELPER_CLASS_ID)
        return nullptr;
    return static_cast<TorvanesHelper*>(base);
}
