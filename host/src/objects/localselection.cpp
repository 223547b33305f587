#include "sdk/localselection.h"

#include "sdk/derivedobject.h"
#include "sdk/inode.h"

namespace host {

ModContext* FindModContext(INode* node, Modifier* mod) {
    if (!node || !mod) return nullptr;
    for (Object* obj = node->GetObjOrWSMRef();
         obj && obj->SuperClassID() == SCLASS_DERIVED_OBJECT;) {
        auto* dobj = static_cast<IDerivedObject*>(obj);
        for (int i = 0; i < dobj->NumModifiers(); ++i)
            if (dobj->GetModifier(i) == mod) return dobj->GetModContext(i);
        obj = dobj->GetObjRef();
        // The world-space stack ends over the object-space one.
        if (!obj && dobj->IsWorldSpace()) obj = node->GetObjectRef();
    }
    return nullptr;
}

SelectionModData* LocalSelectionOf(INode* node, Modifier* mod) {
    ModContext* mc = FindModContext(node, mod);
    return mc ? dynamic_cast<SelectionModData*>(mc->localData) : nullptr;
}

namespace {

SelectionModData* EnsureData(INode* node, Modifier* mod) {
    ModContext* mc = FindModContext(node, mod);
    if (!mc) return nullptr;
    auto* data = dynamic_cast<SelectionModData*>(mc->localData);
    if (!data) {
        delete mc->localData;
        data = new SelectionModData();
        mc->localData = data;
    }
    return data;
}

} // namespace

bool SetLocalSelection(INode* node, Modifier* mod, std::vector<int> selection) {
    SelectionModData* data = EnsureData(node, mod);
    if (!data) return false;
    data->selection = std::move(selection);
    mod->NotifyDependents(FOREVER, kLocalSelectionPart, REFMSG_CHANGE);
    return true;
}

bool SetLocalMoved(INode* node, Modifier* mod, std::vector<int> moved) {
    SelectionModData* data = EnsureData(node, mod);
    if (!data) return false;
    data->moved = std::move(moved);
    mod->NotifyDependents(FOREVER, kLocalGeometryPart, REFMSG_CHANGE);
    return true;
}

} // namespace host
