// Creating scene nodes, and the undo of a creation.

#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "src/layers/layersinternal.h"
#include "src/scene/coreinterface.h"
#include "src/scene/reflist.h"
#include "src/scene/scenestate.h"

namespace host {
namespace {

// Undo of a creation takes the node out of the scene (it keeps its references); redo puts
// it back. A node still out of the scene when the record is dropped is deleted then.
class NodeCreateRestore : public RestoreObj {
public:
    NodeCreateRestore(SceneNode* node, int holderSlot)
        : node_(node), serial_(node->HostSerial()), holderSlot_(holderSlot) {
        SceneState::Get().CreationRecordMade();
    }
    ~NodeCreateRestore() override {
        SceneState::Get().CreationRecordGone();
        if (!Live() || node_->InScene() || node_->IsParked()) return;
        theHold.Suspend();
        node_->DeleteMe();
        theHold.Resume();
    }
    void Restore(int) override {
        if (!Live() || !node_->InScene()) return;
        SceneState& scene = SceneState::Get();
        if (node_->Selected()) {
            std::vector<SceneNode*> sel = scene.Selection();
            std::erase(sel, node_);
            scene.SetSelection(std::move(sel));
        }
        parent_ = node_->Parent();
        index_ = node_->UnlinkRaw();
        scene.Holder()->Put(holderSlot_, nullptr);
        scene.Leave(node_);
    }
    void Redo() override {
        if (!Live() || node_->InScene()) return;
        SceneState& scene = SceneState::Get();
        if (parent_) node_->LinkRaw(parent_, index_);
        scene.Enter(node_, false);
        scene.Holder()->Put(holderSlot_, node_);
    }
    WStr Description() override { return WStr(L"Create"); }

private:
    bool Live() const { return IsLive(node_, serial_); }
    SceneNode* node_;
    std::uint64_t serial_;
    int holderSlot_;
    SceneNode* parent_ = nullptr;
    int index_ = -1;
};

} // namespace

SceneNode* CreateNodeInScene(Object* obj, const WStr& name, SceneNode* parent) {
    SceneState& scene = SceneState::Get();
    auto* node = new SceneNode();
    node->SetNameRaw(name);
    // The new node's own references are part of the creation, not separate undo steps.
    theHold.Suspend();
    if (obj) node->ReplaceReference(NODE_OBJECT_REF, obj);
    if (auto* prs =
            static_cast<Control*>(host::CreateInstance(SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID)))
        node->ReplaceReference(NODE_TM_REF, prs);
    if (ILayer* layer = SceneLayers().GetCurrentLayer())
        node->ReplaceReference(NODE_LAYER_REF, layer);
    theHold.Resume();
    node->LinkRaw(parent ? parent : scene.Root());
    int slot = scene.Enter(node);
    if (theHold.Holding()) theHold.Put(new NodeCreateRestore(node, slot));
    scene.Changed();
    return node;
}

INode* NewNode() {
    return new SceneNode();
}

void AddLoadedNode(INode* node, INode* parent) {
    if (!node) return;
    SceneNode* n = AsSceneNode(node);
    if (n->InScene() || n->GetKind() != SceneNode::Kind::Ordinary) return;
    n->UnlinkRaw();
    n->LinkRaw(parent ? AsSceneNode(parent) : SceneState::Get().Root());
    SceneState::Get().Enter(n);
    // Every scene node is on a layer; one saved without goes to the current layer.
    if (!n->GetLayer()) {
        theHold.Suspend();
        n->ReplaceReference(NODE_LAYER_REF, SceneLayers().GetCurrentLayer());
        theHold.Resume();
    }
}

INode* CoreInterface::CreateObjectNode(Object* obj) {
    WStr name;
    if (obj)
        obj->InitNodeName(name);
    else
        name = WStr(L"Node");
    return CreateObjectNode(obj, name.data());
}

INode* CoreInterface::CreateObjectNode(Object* obj, const wchar_t* name) {
    SceneNode* node = CreateNodeInScene(obj, WStr(name));
    BroadcastNotification(NOTIFY_NODE_CREATED, static_cast<INode*>(node));
    return node;
}

void CoreInterface::MakeNameUnique(WStr& name) {
    SceneState& scene = SceneState::Get();
    if (!scene.NameInUse(name.str())) return;
    WStr candidate;
    for (int i = 1;; ++i) {
        candidate.printf(L"%s%03d", name.data(), i);
        if (!scene.NameInUse(candidate.str())) break;
    }
    name = candidate;
}

} // namespace host
