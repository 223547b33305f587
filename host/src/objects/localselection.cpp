#include "sdk/localselection.h"

#include <memory>

#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "src/scene/lambdarestore.h"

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

// A copy of the context's local data (null without).
std::shared_ptr<LocalModData> CopyOf(const ModContext* mc) {
    return std::shared_ptr<LocalModData>(mc->localData ? mc->localData->Clone() : nullptr);
}

// Gives the context of mod in node a copy of data (none for null) and announces it with part.
void PutBack(INode* node, std::uint64_t nodeSerial, Modifier* mod,
             const std::shared_ptr<LocalModData>& data, PartID part) {
    ModContext* mc = IsLive(node, nodeSerial) ? FindModContext(node, mod) : nullptr;
    if (!mc) return;
    delete mc->localData;
    mc->localData = data ? data->Clone() : nullptr;
    mod->NotifyDependents(FOREVER, part, REFMSG_CHANGE);
}

// An edit of the local data, undoable as the host's sub-object edits are: the undo system keeps
// copies of the data from before and after it. The record goes on before the change message,
// so that what dependents record while they hear of it is undone first.
template <class Change> bool EditLocalData(INode* node, Modifier* mod, PartID part, Change change) {
    ModContext* mc = FindModContext(node, mod);
    if (!mc) return false;
    std::shared_ptr<LocalModData> before = theHold.Holding() ? CopyOf(mc) : nullptr;
    change(*EnsureData(node, mod));
    if (theHold.Holding()) {
        const std::uint64_t serial = node->HostSerial();
        PutRestore(
            mod, [=] { PutBack(node, serial, mod, before, part); },
            [=, after = CopyOf(mc)] { PutBack(node, serial, mod, after, part); }, L"Local data");
    }
    mod->NotifyDependents(FOREVER, part, REFMSG_CHANGE);
    return true;
}

} // namespace

bool SetLocalSelection(INode* node, Modifier* mod, std::vector<int> selection) {
    return EditLocalData(node, mod, kLocalSelectionPart,
                         [&](SelectionModData& data) { data.selection = std::move(selection); });
}

bool SetLocalMoved(INode* node, Modifier* mod, std::vector<int> moved) {
    return EditLocalData(node, mod, kLocalGeometryPart,
                         [&](SelectionModData& data) { data.moved = std::move(moved); });
}

} // namespace host
