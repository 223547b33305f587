#include "scenewriter.h"

#include <functional>
#include <unordered_set>

#include "fileimage.h"
#include "format.h"
#include "scenedata.h"
#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/namedsel.h"
#include "sdk/scenehost.h"
#include "sdk/viewports.h"

namespace host::files {

namespace {

// The nodes of the external-reference trees: never written (the host loads their content
// from the entries' files).
std::unordered_set<ReferenceTarget*> XRefTreeNodes(INode* root) {
    std::unordered_set<ReferenceTarget*> nodes;
    std::function<void(INode*)> add = [&](INode* n) {
        if (!n || !nodes.insert(n).second) return;
        for (int i = 0; i < n->NumberOfChildren(); ++i)
            add(n->GetChildNode(i));
    };
    for (int i = 0; i < root->GetXRefFileCount(); ++i)
        add(root->GetXRefTree(i));
    return nodes;
}

// A writer that knows the scene's own objects and skips the external-reference trees.
class SceneWriter {
public:
    SceneWriter()
        : ip_(GetCOREInterface13()), root_(ip_->GetRootNode()), skipped_(XRefTreeNodes(root_)),
          file_([this](ReferenceTarget* t) { return skipped_.count(t) != 0; }) {
        ObjectWriter& o = file_.Objects();
        o.SetExternal(root_, kExternalRoot);
        o.SetExternal(GetSceneMtls(), kExternalMtlLibrary);
        o.SetExternal(ip_->GetLayerManager(), kExternalLayerManager);
        o.SetExternal(GetSceneNodeHolder(), kExternalNodeHolder);
    }

    std::int32_t Id(ReferenceTarget* t) { return file_.Objects().Id(t); }
    ChunkWriter& Out() { return file_.Tables(); }
    INode* Root() const { return root_; }
    Interface13* Ip() const { return ip_; }
    bool Finish(std::vector<std::uint8_t>& bytes, std::wstring& error) {
        return file_.Finish(bytes, error);
    }

    // ROOT and HIERARCHY for the top-level nodes given, and below each the children that
    // keep (all children when keep is empty). Answers the nodes written, parents first.
    std::vector<INode*> WriteHierarchy(const std::vector<INode*>& top,
                                       const std::function<bool(INode*)>& keep) {
        std::vector<INode*> written(top);
        Out().BeginChunk(ROOT);
        for (INode* n : top)
            WriteI32(Out(), Id(n));
        Out().EndChunk();
        Out().BeginChunk(HIERARCHY);
        std::function<void(INode*)> below = [&](INode* parent) {
            for (int i = 0; i < parent->NumberOfChildren(); ++i) {
                INode* child = parent->GetChildNode(i);
                if (!child || (keep && !keep(child))) continue;
                WriteI32(Out(), Id(child));
                WriteI32(Out(), Id(parent));
                written.push_back(child);
                below(child);
            }
        };
        for (INode* n : top)
            below(n);
        Out().EndChunk();
        return written;
    }

    // LAYERS: each layer after its parent.
    void WriteLayers(const std::vector<ILayer*>& layers) {
        ILayer* current = ip_->GetLayerManager()->GetCurrentLayer();
        std::unordered_set<ILayer*> done;
        Out().BeginChunk(LAYERS);
        std::function<void(ILayer*)> write = [&](ILayer* layer) {
            if (!layer || done.count(layer)) return;
            done.insert(layer);
            ILayer* parent = layer->GetParentLayer();
            write(parent);
            Out().BeginChunk(LAYER);
            WriteI32(Out(), Id(layer));
            WriteI32(Out(), parent ? Id(parent) : kNullRef);
            WriteU32(Out(), layer == current ? kLayerCurrent : 0);
            Out().EndChunk();
        };
        for (ILayer* l : layers)
            write(l);
        Out().EndChunk();
    }

    void WriteIds(USHORT chunk, const std::vector<ReferenceTarget*>& objects) {
        Out().BeginChunk(chunk);
        for (ReferenceTarget* t : objects) {
            std::int32_t id = Id(t);
            if (id >= 0) WriteI32(Out(), id);
        }
        Out().EndChunk();
    }

private:
    Interface13* ip_;
    INode* root_;
    std::unordered_set<ReferenceTarget*> skipped_;
    FileWriter file_;
};

} // namespace

bool WriteScene(std::vector<std::uint8_t>& bytes, std::wstring& error) {
    SceneWriter w;
    INode* root = w.Root();
    std::vector<INode*> top;
    for (int i = 0; i < root->NumberOfChildren(); ++i)
        top.push_back(root->GetChildNode(i));
    w.WriteHierarchy(top, {});

    ILayerManager* layers = w.Ip()->GetLayerManager();
    std::vector<ILayer*> all;
    for (int i = 0; i < layers->GetLayerCount(); ++i)
        all.push_back(layers->GetLayer(i));
    w.WriteLayers(all);

    MtlBaseLib* lib = GetSceneMtls();
    std::vector<ReferenceTarget*> mtls;
    for (int i = 0; i < lib->Count(); ++i)
        mtls.push_back((*lib)[i]);
    w.WriteIds(MTL_LIBRARY, mtls);

    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
    w.Out().BeginChunk(SEL_SETS);
    for (int i = 0; i < sets->GetNumNamedSelSets(); ++i) {
        w.Out().BeginChunk(SEL_SET);
        w.Out().BeginChunk(SEL_SET_NAME);
        w.Out().WriteWString(sets->GetNamedSelSetName(i));
        w.Out().EndChunk();
        std::vector<ReferenceTarget*> members;
        for (int j = 0; j < sets->GetNamedSelSetItemCount(i); ++j)
            members.push_back(sets->GetNamedSelSetItem(i, j));
        w.WriteIds(SEL_SET_NODES, members);
        w.Out().EndChunk();
    }
    w.Out().EndChunk();

    w.Out().BeginChunk(XREFS);
    for (int i = 0; i < root->GetXRefFileCount(); ++i) {
        w.Out().BeginChunk(XREF);
        const DWORD flags = root->GetXRefFlags(i);
        WriteU32(w.Out(), ((flags & XREF_HIDDEN) ? kXRefHidden : 0) |
                              ((flags & XREF_DISABLED) ? kXRefDisabled : 0));
        w.Out().BeginChunk(XREF_FILE);
        w.Out().WriteWString(root->GetXRefFile(i).GetFileName());
        w.Out().EndChunk();
        w.Out().EndChunk();
    }
    w.Out().EndChunk();

    std::vector<ReferenceTarget*> effects;
    for (int i = 0; i < w.Ip()->NumEffects(); ++i)
        effects.push_back(w.Ip()->GetEffect(i));
    w.WriteIds(EFFECTS, effects);

    // What the viewports look through, by slot.
    std::vector<ReferenceTarget*> views;
    for (int i = 0; i < kViewportCount; ++i) {
        ViewExp* view = w.Ip()->getViewExp(i);
        views.push_back(view->GetViewCamera());
        views.push_back(view->GetViewSpot());
    }
    w.Out().BeginChunk(VIEWPORT_VIEWS);
    for (std::size_t k = 0; k < views.size(); ++k) {
        const std::int32_t id = views[k] ? w.Id(views[k]) : -1;
        if (id < 0) continue;
        const std::int32_t slot = static_cast<std::int32_t>(k % 2 ? kViewportCount + k / 2 : k / 2);
        WriteI32(w.Out(), slot);
        WriteI32(w.Out(), id);
    }
    w.Out().EndChunk();

    w.Out().BeginChunk(SCRIPT_DATA);
    for (const auto& [name, text] : SaveSceneData()) {
        w.Out().BeginChunk(SCRIPT_SECTION);
        w.Out().BeginChunk(SCRIPT_SECTION_NAME);
        w.Out().WriteWString(name.c_str());
        w.Out().EndChunk();
        w.Out().BeginChunk(SCRIPT_SECTION_TEXT);
        w.Out().WriteWString(text.c_str());
        w.Out().EndChunk();
        w.Out().EndChunk();
    }
    w.Out().EndChunk();

    return w.Finish(bytes, error);
}

bool WriteNodes(const INodeTab& nodes, std::vector<std::uint8_t>& bytes, std::wstring& error) {
    SceneWriter w;
    std::unordered_set<INode*> given;
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] && !nodes[i]->IsRootNode()) given.insert(nodes[i]);
    // Top level: the given nodes whose parent is not given, in list order.
    std::vector<INode*> top;
    std::unordered_set<INode*> seen;
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* n = nodes[i];
        if (!given.count(n) || !seen.insert(n).second) continue;
        if (!given.count(n->GetParentNode())) top.push_back(n);
    }
    std::vector<ILayer*> layers;
    for (INode* n : w.WriteHierarchy(top, [&](INode* n) { return given.count(n) != 0; }))
        layers.push_back(n->GetLayer());
    w.WriteLayers(layers);

    for (USHORT empty : {MTL_LIBRARY, SEL_SETS, XREFS, EFFECTS}) {
        w.Out().BeginChunk(empty);
        w.Out().EndChunk();
    }
    return w.Finish(bytes, error);
}

} // namespace host::files
