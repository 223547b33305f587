#include "src/layers/scenelayer.h"

#include <algorithm>

#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/layers/layersinternal.h"
#include "src/scene/chunks.h"
#include "src/scene/lambdarestore.h"
#include "src/scene/scenenode.h"

namespace host {
namespace {
ULONG NextLayerHandle() {
    static ULONG next = 1;
    return next++;
}
} // namespace

SceneLayer::SceneLayer(const WStr& name) : name_(name), handle_(NextLayerHandle()) {}

ILayer* NewLayer(const WStr& name) {
    return new SceneLayer(name);
}

void SceneLayer::ApplyName(const WStr& name) {
    name_ = name;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

bool SceneLayer::SetName(const WStr& name) {
    if (name.isNull()) return false;
    if (name == name_) return true;
    ILayer* other = SceneLayers().GetLayer(name);
    if (other && other != this) return false;
    SetUndoable(
        this, name_, name, [this](const WStr& n) { ApplyName(n); }, L"Layer Name");
    return true;
}

bool SceneLayer::SetParentLayer(ILayer* parent) {
    for (ILayer* l = parent; l; l = l->GetParentLayer())
        if (l == this) return false;
    if (parent == parent_) return true;
    WithAfterUndoRedo(
        this, [&] { ReplaceReference(0, parent, FALSE); },
        [this] { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); },
        L"Layer Parent");
    return true;
}

int SceneLayer::GetNumOfChildLayers() {
    ILayerManager& mgr = SceneLayers();
    int n = 0;
    for (int i = 0; i < mgr.GetLayerCount(); ++i)
        if (mgr.GetLayer(i)->GetParentLayer() == this) ++n;
    return n;
}

ILayer* SceneLayer::GetChildLayer(int index) {
    ILayerManager& mgr = SceneLayers();
    for (int i = 0, n = 0; i < mgr.GetLayerCount(); ++i) {
        ILayer* l = mgr.GetLayer(i);
        if (l->GetParentLayer() == this && n++ == index) return l;
    }
    return nullptr;
}

bool SceneLayer::AddToLayer(INode* node) {
    if (!node || node->IsRootNode()) return false;
    ILayer* old = node->GetLayer();
    if (old == this) return true;
    // The old layer stays: the layer manager references it.
    node->ReplaceReference(NODE_LAYER_REF, this, FALSE);
    NotifyNodeLayerChange info{node, old, this};
    BroadcastNotification(NOTIFY_NODE_LAYER_CHANGED, &info);
    return true;
}

void SceneLayer::GetNodes(INodeTab& nodes) {
    nodes.ZeroCount();
    std::vector<INode*> found;
    DependentIterator it(this);
    while (ReferenceMaker* m = it.Next()) {
        if (m->SuperClassID() != SCLASS_NODE) continue;
        auto* node = AsSceneNode(static_cast<INode*>(m));
        if (node->InScene() && node->GetLayer() == this) found.push_back(node);
    }
    // Dependents come newest first; the layer lists its nodes oldest first.
    for (auto n = found.rbegin(); n != found.rend(); ++n) {
        INode* node = *n;
        nodes.Append(1, &node);
    }
}

bool SceneLayer::HasNodes() {
    INodeTab nodes;
    GetNodes(nodes);
    return nodes.Count() > 0;
}

void SceneLayer::Hide(bool on) {
    if (on == hidden_) return;
    SetUndoable(
        this, hidden_, on,
        [this](bool v) {
            hidden_ = v;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        },
        L"Layer Hide");
}

void SceneLayer::Freeze(bool on) {
    if (on == frozen_) return;
    SetUndoable(
        this, frozen_, on,
        [this](bool v) {
            frozen_ = v;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        },
        L"Layer Freeze");
}

namespace {
enum : USHORT {
    kLayerNameChunk = 0x0100,
    kLayerSwitchesChunk = 0x0110,
};
} // namespace

IOResult SceneLayer::Save(ISave* isave) {
    using namespace chunks;
    WriteString(isave, kLayerNameChunk, name_);
    WriteValue(isave, kLayerSwitchesChunk, DWORD((hidden_ ? 1u : 0u) | (frozen_ ? 2u : 0u)));
    return IO_OK;
}

IOResult SceneLayer::Load(ILoad* iload) {
    using namespace chunks;
    return ForEachChunk(iload, [this, iload](USHORT id) -> IOResult {
        if (id == kLayerNameChunk) return ReadString(iload, name_);
        if (id == kLayerSwitchesChunk) {
            DWORD bits = 0;
            if (ReadValue(iload, bits) != IO_OK) return IO_ERROR;
            hidden_ = (bits & 1) != 0;
            frozen_ = (bits & 2) != 0;
        }
        return IO_OK;
    });
}

} // namespace host
