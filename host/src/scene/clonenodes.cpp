// Cloning scene nodes: one remap directory for the whole operation, so that clones that refer
// to fellow originals end up referring to their clones.

#include <algorithm>
#include <cwctype>

#include "sdk/chunkbuffer.h"
#include "sdk/control.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "src/scene/coreinterface.h"
#include "src/scene/scenestate.h"

namespace host {
namespace {

// The originals in the order given, each once; with expand, each followed by its descendants
// (depth first). Nodes outside the scene and roots are left out.
std::vector<SceneNode*> Originals(INodeTab& nodes, bool expand) {
    std::vector<SceneNode*> out;
    std::function<void(SceneNode*)> add = [&](SceneNode* n) {
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
        if (expand)
            for (SceneNode* c : n->Children())
                add(c);
    };
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* n = nodes[i];
        if (!n || n->IsRootNode()) continue;
        SceneNode* node = AsSceneNode(n);
        if (node->InScene()) add(node);
    }
    return out;
}

// The original's name without its trailing digits, then the first free "%03d" number.
WStr CloneName(const std::wstring& original) {
    std::wstring base = original;
    while (!base.empty() && std::iswdigit(static_cast<wint_t>(base.back())))
        base.pop_back();
    const SceneState& scene = SceneState::Get();
    for (int n = 1;; ++n) {
        WStr candidate;
        candidate.printf(L"%s%03d", base.c_str(), n);
        if (!scene.NameInUse(candidate.str())) return candidate;
    }
}

// The clone's node data (flags, colours, offsets, user properties) from the original's own
// saved data, so that whatever a node saves is copied.
void CopyNodeData(SceneNode* from, SceneNode* to, const WStr& name) {
    ChunkWriter writer;
    from->Save(&writer);
    const std::vector<std::uint8_t> bytes = writer.TakeBytes();
    ChunkReader reader(bytes);
    to->Load(&reader);
    to->SetNameRaw(name);
}

ReferenceTarget* CloneObject(SceneNode* original, CloneType type, RemapDir& remap) {
    Object* top = original->GetObjOrWSMRef();
    if (!top) return nullptr;
    switch (type) {
    case NODE_INSTANCE:
        return top;
    case NODE_REFERENCE:
        return CreateDerivedObject(top);
    default:
        return remap.CloneRef(top);
    }
}

// The clone's references: controllers and the object through the directory, material and
// layer shared. Part of the node's creation, so no undo records of their own.
void CloneReferences(SceneNode* original, SceneNode* clone, CloneType type, RemapDir& remap) {
    theHold.Suspend();
    for (int ref : {NODE_TM_REF, NODE_VIS_REF, NODE_IMAGE_BLUR_REF, NODE_MOTION_BLUR_REF}) {
        ReferenceTarget* target = original->GetReference(ref);
        if (ReferenceTarget* copy = target ? remap.CloneRef(target) : nullptr)
            clone->ReplaceReference(ref, copy);
    }
    if (ReferenceTarget* obj = CloneObject(original, type, remap))
        clone->ReplaceReference(NODE_OBJECT_REF, obj);
    clone->ReplaceReference(NODE_MTL_REF, original->GetReference(NODE_MTL_REF));
    if (ReferenceTarget* layer = original->GetReference(NODE_LAYER_REF))
        clone->ReplaceReference(NODE_LAYER_REF, layer);
    theHold.Resume();
}

} // namespace

} // namespace host

bool Interface::CloneNodes(INodeTab& nodes, Point3& offset, bool expandHierarchies,
                           CloneType cloneType, INodeTab* resultSource, INodeTab* resultTarget) {
    using namespace host;
    if (resultSource) resultSource->ZeroCount();
    if (resultTarget) resultTarget->ZeroCount();
    const std::vector<SceneNode*> originals = Originals(nodes, expandHierarchies);
    if (originals.empty()) return false;

    // Every clone node exists before any item is cloned, so that items referring to a node of
    // the operation find its clone in the directory.
    RemapDir* remap = NewRemapDir();
    std::vector<SceneNode*> clones;
    for (SceneNode* original : originals) {
        const WStr name = CloneName(original->GetName());
        SceneNode* clone = CreateNodeInScene(nullptr, name);
        CopyNodeData(original, clone, name);
        remap->AddEntry(original, clone);
        clones.push_back(clone);
    }
    for (std::size_t i = 0; i < originals.size(); ++i)
        CloneReferences(originals[i], clones[i], cloneType, *remap);

    const TimeValue t = GetTime();
    for (std::size_t i = 0; i < originals.size(); ++i) {
        SceneNode* parent = originals[i]->Parent();
        auto it = std::find(originals.begin(), originals.end(), parent);
        const bool parentCloned = it != originals.end();
        if (parentCloned) parent = clones[static_cast<std::size_t>(it - originals.begin())];
        clones[i]->UnlinkRaw();
        clones[i]->LinkRaw(parent);
        if (!parentCloned && (offset.x != 0 || offset.y != 0 || offset.z != 0)) {
            Matrix3 tm = clones[i]->GetNodeTM(t);
            tm.SetTrans(tm.GetTrans() + offset);
            clones[i]->SetNodeTM(t, tm);
        }
    }
    remap->DeleteThis();

    INodeTab sources;
    INodeTab targets;
    for (std::size_t i = 0; i < originals.size(); ++i) {
        INode* o = originals[i];
        INode* c = clones[i];
        sources.Append(1, &o);
        targets.Append(1, &c);
    }
    for (int i = 0; i < targets.Count(); ++i)
        BroadcastNotification(NOTIFY_NODE_CREATED, targets[i]);
    NotifyNodesCloned info{&sources, &targets, static_cast<int>(cloneType)};
    BroadcastNotification(NOTIFY_POST_NODES_CLONED, &info);
    if (resultSource) *resultSource = sources;
    if (resultTarget) *resultTarget = targets;
    return true;
}
