// User-level modifier-stack edits on a node, bracketed by their notifications.

#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace host::ui {
namespace {

// The object-space derived objects of a node's pipeline, from the top down.
std::vector<IDerivedObject*> StackOf(INode* node) {
    std::vector<IDerivedObject*> chain;
    for (Object* obj = node->GetObjectRef(); obj && obj->SuperClassID() == SCLASS_DERIVED_OBJECT;
         obj = static_cast<IDerivedObject*>(obj)->GetObjRef())
        chain.push_back(static_cast<IDerivedObject*>(obj));
    return chain;
}

} // namespace

bool AddModifier(INode* node, Modifier* mod, int index) {
    if (!node || !mod || node->IsRootNode() || index < 0) return false;
    std::vector<IDerivedObject*> chain = StackOf(node);
    int total = 0;
    for (IDerivedObject* d : chain)
        total += d->NumModifiers();
    if (index > total) return false;
    NotifyModifierChange info{node, mod};
    BroadcastNotification(NOTIFY_PRE_MODIFIER_ADDED, &info);
    chain = StackOf(node);
    if (chain.empty()) {
        IDerivedObject* dobj = CreateDerivedObject(node->GetObjectRef());
        node->SetObjectRef(dobj);
        dobj->AddModifier(mod, nullptr, 0);
    } else {
        // The entry goes into the derived object that holds position index, counting from the
        // top; a position between two derived objects belongs to the upper one.
        for (IDerivedObject* d : chain) {
            if (index <= d->NumModifiers()) {
                d->AddModifier(mod, nullptr, index);
                break;
            }
            index -= d->NumModifiers();
        }
    }
    BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &info);
    return true;
}

bool DeleteModifier(INode* node, int index) {
    if (!node || index < 0) return false;
    for (IDerivedObject* d : StackOf(node)) {
        if (index < d->NumModifiers()) {
            NotifyModifierChange info{node, d->GetModifier(index)};
            BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &info);
            d->DeleteModifier(index);
            BroadcastNotification(NOTIFY_POST_MODIFIER_DELETED, &info);
            return true;
        }
        index -= d->NumModifiers();
    }
    return false;
}

} // namespace host::ui
