// The host notifications that the records hear as their own reference messages, sent from the
// scene items concerned to their dependents over all time and to every superclass.

#include "core/codes.h"
#include "core/opstate.h"
#include "helper/notifications.h"
#include "sdk/inode.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/superclasses.h"

namespace {

void Send(ReferenceTarget* from, RefMessage message, PartID part, BOOL propagate) {
    from->NotifyDependents(FOREVER, part, message, NOTIFY_ALL_SCLASSES, propagate);
}

RefMessage ListMessageOf(int code) {
    switch (code) {
    case NOTIFY_DISPLAY_PROPERTIES_CHANGED:
        return RefMsgForward199;
    case NOTIFY_RENDER_PROPERTIES_CHANGED:
        return RefMsgForward197;
    case NOTIFY_USER_PROPERTIES_CHANGED:
        return RefMsgForward132;
    case NOTIFY_BONE_PROPERTIES_CHANGED:
        return RefMsgForward130;
    default:
        return 0;
    }
}

} // namespace

void SendNodeMessages(void*, NotifyInfo* info) {
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (!node) return;
    Send(node, RefMsgNodeNotice, 0, FALSE);
    INode* parent = node->GetParentNode();
    if (parent && !parent->IsRootNode())
        Send(parent, RefMsgChildNotice, reinterpret_cast<PartID>(node), FALSE);
}

void ForwardAsRefMsg(void*, NotifyInfo* info) {
    if (!info || !info->callParam) return;
    if (info->intcode == NOTIFY_NODE_LAYER_CHANGED) {
        const auto* change = static_cast<const NotifyNodeLayerChange*>(info->callParam);
        if (change->node)
            Send(change->node, RefMsgForward150, reinterpret_cast<PartID>(change->newLayer), FALSE);
        return;
    }
    const RefMessage message = ListMessageOf(info->intcode);
    if (!message) return;
    const INodeTab& nodes = *static_cast<const INodeTab*>(info->callParam);
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i]) Send(nodes[i], message, 0, FALSE);
}

void ForwardObjectNotice(void*, NotifyInfo* info) {
    if (GetOperationState() != OpIdle || IsFileOpenInProgress()) return;
    if (!info || !info->callParam) return;
    // The call parameter begins with the object.
    Animatable* object = *static_cast<ReferenceTarget* const*>(info->callParam);
    if (!object || !object->IsRefMaker() || !object->IsRefTarget()) return;
    Send(static_cast<ReferenceTarget*>(object), RefMsgForward213,
         static_cast<PartID>(info->intcode), TRUE);
}
