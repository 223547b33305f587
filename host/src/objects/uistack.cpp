// User-level modifier-stack edits on a node, bracketed by their notifications.

#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

namespace host::ui {
namespace {

IDerivedObject* AsDerived(Object* obj) {
    return obj && obj->SuperClassID() == SCLASS_DERIVED_OBJECT ? static_cast<IDerivedObject*>(obj)
                                                               : nullptr;
}

// The node's world-space derived object (the pipeline top), or null.
IDerivedObject* WorldStack(INode* node) {
    IDerivedObject* top = AsDerived(node->GetObjOrWSMRef());
    return top && top->IsWorldSpace() ? top : nullptr;
}

// The object-space derived objects of a node's pipeline, from the top down.
std::vector<IDerivedObject*> ObjectStack(INode* node) {
    std::vector<IDerivedObject*> chain;
    for (IDerivedObject* d = AsDerived(node->GetObjectRef()); d; d = AsDerived(d->GetObjRef()))
        if (!d->IsWorldSpace()) chain.push_back(d);
    return chain;
}

// Every derived object of the pipeline, world space first.
std::vector<IDerivedObject*> WholeStack(INode* node) {
    std::vector<IDerivedObject*> all;
    if (IDerivedObject* ws = WorldStack(node)) all.push_back(ws);
    for (IDerivedObject* d : ObjectStack(node))
        all.push_back(d);
    return all;
}

int CountModifiers(const std::vector<IDerivedObject*>& stack) {
    int n = 0;
    for (IDerivedObject* d : stack)
        n += d->NumModifiers();
    return n;
}

// The derived object and its entry that hold position index of the whole stack.
bool Locate(INode* node, int index, IDerivedObject*& dobj, int& entry) {
    if (index < 0) return false;
    for (IDerivedObject* d : WholeStack(node)) {
        if (index < d->NumModifiers()) {
            dobj = d;
            entry = index;
            return true;
        }
        index -= d->NumModifiers();
    }
    return false;
}

// Whether a pipeline other than node's also uses dobj: another node, or a derived object that
// is not node's own world-space one.
bool SharedWithOthers(IDerivedObject* dobj, INode* node) {
    IDerivedObject* ownWorld = WorldStack(node);
    DependentIterator it(dobj);
    while (ReferenceMaker* m = it.Next()) {
        if (m == node || m == ownWorld) continue;
        const SClass_ID sc = m->SuperClassID();
        if (sc == SCLASS_NODE || sc == SCLASS_DERIVED_OBJECT) return true;
    }
    return false;
}

void InsertWorldSpace(INode* node, Modifier* mod, int index) {
    IDerivedObject* ws = WorldStack(node);
    if (!ws) {
        ws = CreateWSDerivedObject(node->GetObjOrWSMRef());
        node->ReplaceReference(NODE_OBJECT_REF, ws);
    }
    ws->AddModifier(mod, nullptr, index);
}

void InsertObjectSpace(INode* node, Modifier* mod, int index) {
    std::vector<IDerivedObject*> chain = ObjectStack(node);
    if (chain.empty() || (index == 0 && SharedWithOthers(chain.front(), node))) {
        IDerivedObject* own = CreateDerivedObject(node->GetObjectRef());
        node->SetObjectRef(own);
        own->AddModifier(mod, nullptr, 0);
        return;
    }
    for (IDerivedObject* d : chain) {
        if (index <= d->NumModifiers()) {
            d->AddModifier(mod, nullptr, index);
            return;
        }
        index -= d->NumModifiers();
    }
}

} // namespace

int NumStackModifiers(INode* node) {
    return node ? CountModifiers(WholeStack(node)) : 0;
}

Modifier* GetStackModifier(INode* node, int index) {
    IDerivedObject* d = nullptr;
    int entry = 0;
    return node && Locate(node, index, d, entry) ? d->GetModifier(entry) : nullptr;
}

int FindStackModifier(INode* node, Modifier* mod) {
    if (!node || !mod) return -1;
    const int n = NumStackModifiers(node);
    for (int i = 0; i < n; ++i)
        if (GetStackModifier(node, i) == mod) return i;
    return -1;
}

bool AddModifier(INode* node, Modifier* mod, int index) {
    if (!node || !mod || node->IsRootNode() || index < 0) return false;
    const bool worldSpace = mod->SuperClassID() == SCLASS_WSMODIFIER;
    IDerivedObject* ws = WorldStack(node);
    const int numWorld = ws ? ws->NumModifiers() : 0;
    const int numObject = CountModifiers(ObjectStack(node));
    if (worldSpace ? index > numWorld : (index < numWorld || index > numWorld + numObject))
        return false;
    NotifyModifierChange info{node, mod};
    BroadcastNotification(NOTIFY_PRE_MODIFIER_ADDED, &info);
    if (worldSpace)
        InsertWorldSpace(node, mod, index);
    else
        InsertObjectSpace(node, mod, index - numWorld);
    BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &info);
    return true;
}

bool DeleteModifier(INode* node, int index) {
    IDerivedObject* d = nullptr;
    int entry = 0;
    if (!node || !Locate(node, index, d, entry)) return false;
    NotifyModifierChange info{node, d->GetModifier(entry)};
    BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &info);
    d->DeleteModifier(entry);
    BroadcastNotification(NOTIFY_POST_MODIFIER_DELETED, &info);
    return true;
}

bool MoveModifier(INode* node, int from, int to) {
    Modifier* mod = GetStackModifier(node, from);
    const int n = NumStackModifiers(node);
    if (!mod || to < 0 || to >= n) return false;
    if (from == to) return true;
    IDerivedObject* ws = WorldStack(node);
    const int numWorld = ws ? ws->NumModifiers() : 0;
    const bool worldSpace = from < numWorld;
    if (worldSpace != (to < numWorld)) return false;
    // Inserting first keeps the modifier referenced while its old entry goes.
    const int insertAt = to < from ? to : to + 1;
    if (!AddModifier(node, mod, insertAt)) return false;
    return DeleteModifier(node, to < from ? from + 1 : from);
}

} // namespace host::ui
