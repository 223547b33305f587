#include "scenereader.h"

#include <cwctype>
#include <set>
#include <unordered_map>

#include "format.h"
#include "sdk/assetuser.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/namedsel.h"
#include "sdk/scenehost.h"
#include "sdk/viewports.h"

namespace host::files {

ReferenceTarget* CreateForLoading(SClass_ID superclass, Class_ID id) {
    ClassDesc* cd = host::FindClass(superclass, id);
    void* made = cd ? cd->Create(TRUE) : nullptr;
    if (!made) return nullptr;
    auto* anim = static_cast<Animatable*>(made);
    auto* target = dynamic_cast<ReferenceTarget*>(anim);
    if (!target) anim->DeleteThis();
    return target;
}

namespace {

// Node names compare without case, as the host's name lookups in merge lists do.
bool SameNodeName(const wchar_t* a, const wchar_t* b) {
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b)) return false;
    return *a == *b;
}

} // namespace

template <class T> T* SceneReader::As(std::int32_t id) {
    StagedObjects& objects = file_.Objects();
    return objects.IsId(id) ? dynamic_cast<T*>(objects.Get(id)) : nullptr;
}

bool SceneReader::Read(std::vector<std::uint8_t> bytes, std::wstring& error) {
    bytes_ = std::move(bytes);
    return file_.Read(bytes_.data(), bytes_.size(), CreateForLoading, error) && ReadTables(error);
}

bool SceneReader::ReadIds(std::vector<std::int32_t>& ids) {
    ChunkReader& in = file_.Tables();
    if (in.Remaining() % 4 != 0) return false;
    std::size_t n = in.Remaining() / 4;
    ids.reserve(ids.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t id = 0;
        ReadI32(in, id);
        ids.push_back(id);
    }
    return true;
}

bool SceneReader::ReadTables(std::wstring& error) {
    ChunkReader& in = file_.Tables();
    const int count = file_.Objects().Count();
    std::vector<bool> placed(static_cast<std::size_t>(count), false);  // nodes in the hierarchy
    std::vector<bool> isLayer(static_cast<std::size_t>(count), false); // layers listed
    auto place = [&](std::int32_t id) {
        if (!As<INode>(id) || placed[static_cast<std::size_t>(id)]) return false;
        placed[static_cast<std::size_t>(id)] = true;
        return true;
    };
    auto isPlaced = [&](std::int32_t id) {
        return As<INode>(id) && placed[static_cast<std::size_t>(id)];
    };
    auto damaged = [&](const wchar_t* table) {
        error = std::wstring(L"the ") + table + L" table is damaged";
        return false;
    };

    for (;;) {
        IOResult r = in.OpenChunkDirect();
        if (r == IO_END) break;
        if (r != IO_OK) return damaged(L"scene");
        switch (in.CurChunkID()) {
        case ROOT: {
            std::vector<std::int32_t> ids;
            if (!ReadIds(ids)) return damaged(L"root");
            for (std::int32_t id : ids) {
                if (!place(id)) return damaged(L"root");
                top_.push_back(id);
            }
            break;
        }
        case HIERARCHY: {
            std::vector<std::int32_t> ids;
            if (!ReadIds(ids) || ids.size() % 2 != 0) return damaged(L"hierarchy");
            for (std::size_t i = 0; i < ids.size(); i += 2) {
                if (!isPlaced(ids[i + 1]) || !place(ids[i])) return damaged(L"hierarchy");
                hierarchy_.emplace_back(ids[i], ids[i + 1]);
            }
            break;
        }
        case LAYERS:
            while ((r = in.OpenChunkDirect()) == IO_OK) {
                Layer l{};
                if (in.CurChunkID() == LAYER) {
                    if (!ReadI32(in, l.id) || !ReadI32(in, l.parent) || !ReadU32(in, l.flags) ||
                        !As<ILayer>(l.id) || isLayer[static_cast<std::size_t>(l.id)] ||
                        (l.parent != kNullRef &&
                         !(As<ILayer>(l.parent) && isLayer[static_cast<std::size_t>(l.parent)])))
                        return damaged(L"layer");
                    isLayer[static_cast<std::size_t>(l.id)] = true;
                    layers_.push_back(l);
                }
                in.CloseChunk();
            }
            if (r != IO_END) return damaged(L"layer");
            break;
        case MTL_LIBRARY: {
            std::size_t first = library_.size();
            if (!ReadIds(library_)) return damaged(L"material library");
            for (std::size_t i = first; i < library_.size(); ++i)
                if (!As<MtlBase>(library_[i])) return damaged(L"material library");
            break;
        }
        case SEL_SETS:
            while ((r = in.OpenChunkDirect()) == IO_OK) {
                if (in.CurChunkID() == SEL_SET) {
                    SelSet set;
                    bool named = false, listed = false;
                    while ((r = in.OpenChunkDirect()) == IO_OK) {
                        if (in.CurChunkID() == SEL_SET_NAME)
                            named = in.ReadWStringDirect(set.name) == IO_OK;
                        else if (in.CurChunkID() == SEL_SET_NODES)
                            listed = ReadIds(set.nodes);
                        in.CloseChunk();
                    }
                    if (r != IO_END || !named || !listed) return damaged(L"selection set");
                    for (std::int32_t id : set.nodes)
                        if (!isPlaced(id)) return damaged(L"selection set");
                    selSets_.push_back(std::move(set));
                }
                in.CloseChunk();
            }
            if (r != IO_END) return damaged(L"selection set");
            break;
        case XREFS:
            while ((r = in.OpenChunkDirect()) == IO_OK) {
                if (in.CurChunkID() == XREF) {
                    XRef x{};
                    if (!ReadU32(in, x.flags) || in.OpenChunkDirect() != IO_OK ||
                        in.CurChunkID() != XREF_FILE || in.ReadWStringDirect(x.file) != IO_OK)
                        return damaged(L"external reference");
                    in.CloseChunk();
                    xrefs_.push_back(std::move(x));
                }
                in.CloseChunk();
            }
            if (r != IO_END) return damaged(L"external reference");
            break;
        case EFFECTS: {
            std::size_t first = effects_.size();
            if (!ReadIds(effects_)) return damaged(L"effects");
            for (std::size_t i = first; i < effects_.size(); ++i)
                if (!file_.Objects().IsId(effects_[i])) return damaged(L"effects");
            break;
        }
        case VIEWPORT_VIEWS: {
            const std::size_t first = views_.size();
            if (!ReadIds(views_) || (views_.size() - first) % 2 != 0)
                return damaged(L"viewport views");
            for (std::size_t i = first; i < views_.size(); i += 2)
                if (views_[i] < 0 || views_[i] >= 2 * kViewportCount || !As<INode>(views_[i + 1]))
                    return damaged(L"viewport views");
            break;
        }
        case SCRIPT_DATA:
            while ((r = in.OpenChunkDirect()) == IO_OK) {
                if (in.CurChunkID() == SCRIPT_SECTION) {
                    std::wstring name, text;
                    bool named = false, held = false;
                    while ((r = in.OpenChunkDirect()) == IO_OK) {
                        if (in.CurChunkID() == SCRIPT_SECTION_NAME)
                            named = in.ReadWStringDirect(name) == IO_OK;
                        else if (in.CurChunkID() == SCRIPT_SECTION_TEXT)
                            held = in.ReadWStringDirect(text) == IO_OK;
                        in.CloseChunk();
                    }
                    if (r != IO_END || !named || !held) return damaged(L"script data");
                    sceneData_.emplace_back(std::move(name), std::move(text));
                }
                in.CloseChunk();
            }
            if (r != IO_END) return damaged(L"script data");
            break;
        default: // tables of later versions
            break;
        }
        in.CloseChunk();
    }

    std::set<std::wstring> names;
    for (const Layer& l : layers_) {
        std::wstring name = As<ILayer>(l.id)->GetName().str();
        if (!names.insert(name).second) {
            error = L"two layers are named \"" + name + L"\"";
            return false;
        }
    }
    return true;
}

void SceneReader::SubstituteLayers(bool sameHierarchy) {
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    StagedObjects& objects = file_.Objects();
    std::set<std::wstring> reserved;
    layerAdded_.assign(layers_.size(), false);
    auto nameOf = [](ILayer* layer) { return layer ? layer->GetName().str() : std::wstring(); };

    for (std::size_t i = 0; i < layers_.size(); ++i) {
        ILayer* layer = As<ILayer>(layers_[i].id);
        ILayer* existing = manager->GetLayer(layer->GetName());
        if (existing && sameHierarchy) {
            ILayer* parent = layers_[i].parent == kNullRef
                                 ? nullptr
                                 : dynamic_cast<ILayer*>(objects.Resolve(layers_[i].parent, {}));
            if (nameOf(parent) != nameOf(existing->GetParentLayer())) {
                // Same name, other hierarchy: a new layer with the next free name.
                for (int n = 1;; ++n) {
                    WStr candidate;
                    candidate.printf(L"%s%03d", layer->GetName().data(), n);
                    if (!manager->GetLayer(candidate) && !reserved.count(candidate.str())) {
                        layer->SetName(candidate);
                        break;
                    }
                }
                existing = nullptr;
            }
        }
        if (existing) {
            objects.Substitute(layers_[i].id, existing);
        } else {
            layerAdded_[i] = true;
            reserved.insert(layer->GetName().str());
        }
    }
}

std::vector<ILayer*> SceneReader::AddLayers() {
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    std::vector<ILayer*> added;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (!layerAdded_[i]) continue;
        ILayer* layer = As<ILayer>(layers_[i].id);
        manager->AddLayer(layer);
        added.push_back(layer);
    }
    return added;
}

void SceneReader::RestoreReferences() {
    Interface13* ip = GetCOREInterface13();
    std::vector<ReferenceTarget*> externals(kExternalCount, nullptr);
    externals[kExternalRoot] = ip->GetRootNode();
    externals[kExternalMtlLibrary] = GetSceneMtls();
    externals[kExternalLayerManager] = ip->GetLayerManager();
    externals[kExternalNodeHolder] = GetSceneNodeHolder();
    file_.Objects().RestoreReferences(externals);
}

std::vector<INode*> SceneReader::LinkNodes(INode* top, const std::vector<bool>* chosen,
                                           const std::function<void(INode*)>& beforeLink) {
    StagedObjects& objects = file_.Objects();
    std::vector<bool> linked(static_cast<std::size_t>(objects.Count()), false);
    std::vector<INode*> nodes;
    auto isChosen = [&](std::int32_t id) {
        return !chosen || (objects.IsId(id) && (*chosen)[static_cast<std::size_t>(id)]);
    };
    auto link = [&](std::int32_t id, INode* parent) {
        if (!isChosen(id)) return;
        INode* node = As<INode>(id);
        if (beforeLink) beforeLink(node);
        AddLoadedNode(node, parent);
        linked[static_cast<std::size_t>(id)] = true;
        nodes.push_back(node);
    };
    for (std::int32_t id : top_)
        link(id, top);
    for (auto [id, parent] : hierarchy_)
        link(id, isChosen(parent) ? As<INode>(parent) : top);
    // Nodes that something in the file depends on but that are outside its hierarchy (saved
    // with SaveNodes) go to the top level.
    for (std::int32_t id = 0; id < objects.Count(); ++id)
        if (!linked[static_cast<std::size_t>(id)] && As<INode>(id)) link(id, top);
    return nodes;
}

std::vector<std::wstring> SceneReader::NodeNames() {
    std::vector<std::wstring> names;
    std::vector<bool> listed(static_cast<std::size_t>(file_.Objects().Count()), false);
    auto add = [&](std::int32_t id) {
        INode* node = As<INode>(id);
        if (!node || listed[static_cast<std::size_t>(id)]) return;
        listed[static_cast<std::size_t>(id)] = true;
        names.push_back(node->GetName());
    };
    for (std::int32_t id : top_)
        add(id);
    for (auto [id, parent] : hierarchy_)
        add(id);
    for (std::int32_t id = 0; id < file_.Objects().Count(); ++id)
        add(id);
    return names;
}

std::vector<bool> SceneReader::ChooseNodes(const MergeOptions& options) {
    StagedObjects& objects = file_.Objects();
    const std::size_t count = static_cast<std::size_t>(objects.Count());
    std::vector<bool> chosen(count, false);
    Interface* ip = GetCOREInterface();
    for (std::int32_t id = 0; id < objects.Count(); ++id) {
        INode* node = As<INode>(id);
        if (!node) continue;
        bool take = true;
        if (options.names) {
            take = false;
            for (int i = 0; i < options.names->Count(); ++i)
                if (SameNodeName((*options.names)[i].data(), node->GetName())) take = true;
        }
        if (take && options.dupAction == kMergeDupSkip && ip->GetINodeByName(node->GetName()))
            take = false;
        chosen[static_cast<std::size_t>(id)] = take;
    }
    // What a chosen node depends on comes along (a target camera's target, say).
    std::unordered_map<ReferenceTarget*, std::int32_t> ids;
    for (std::int32_t id = 0; id < objects.Count(); ++id)
        if (objects.Get(id)) ids.emplace(objects.Get(id), id);
    std::vector<bool> seen(count, false);
    std::vector<std::int32_t> pending;
    for (std::int32_t id = 0; id < objects.Count(); ++id)
        if (chosen[static_cast<std::size_t>(id)]) pending.push_back(id);
    while (!pending.empty()) {
        const std::int32_t id = pending.back();
        pending.pop_back();
        if (seen[static_cast<std::size_t>(id)]) continue;
        seen[static_cast<std::size_t>(id)] = true;
        if (As<INode>(id)) chosen[static_cast<std::size_t>(id)] = true;
        ReferenceTarget* t = objects.Get(id);
        for (int i = 0; t && i < t->NumRefs(); ++i) {
            auto found = ids.find(t->GetReference(i));
            if (found != ids.end()) pending.push_back(found->second);
        }
    }
    return chosen;
}

void SceneReader::KeepWhatTheSceneHolds(const std::vector<INode*>& nodes) {
    std::vector<ReferenceTarget*> roots(nodes.begin(), nodes.end());
    StagedObjects& objects = file_.Objects();
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layerAdded_[i]) roots.push_back(objects.Get(layers_[i].id));
    for (std::int32_t id : library_)
        roots.push_back(objects.Get(id));
    for (std::int32_t id : effects_)
        roots.push_back(objects.Get(id));
    objects.Keep(roots);
}

std::vector<INode*> SceneReader::Open() {
    Interface13* ip = GetCOREInterface13();
    ILayerManager* manager = ip->GetLayerManager();
    theHold.Suspend();
    ClearScene();

    SubstituteLayers(false);
    RestoreReferences();
    std::vector<INode*> nodes = LinkNodes();
    AddLayers();
    for (const Layer& l : layers_)
        if (l.flags & kLayerCurrent) manager->SetCurrentLayer(As<ILayer>(l.id)->GetName());

    MtlBaseLib* library = GetSceneMtls();
    for (std::int32_t id : library_)
        library->Add(As<MtlBase>(id));

    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
    for (const SelSet& s : selSets_) {
        INodeTab members;
        for (std::int32_t id : s.nodes)
            members.AppendNode(As<INode>(id));
        sets->AddNewNamedSelSet(members, s.name);
    }
    for (std::int32_t id : effects_)
        ip->AddEffect(file_.Objects().Get(id));
    for (std::size_t i = 0; i + 1 < views_.size(); i += 2) {
        ViewExp* view = ip->getViewExp(views_[i] % kViewportCount);
        if (views_[i] < kViewportCount)
            view->SetViewCamera(As<INode>(views_[i + 1]));
        else
            view->SetViewSpot(As<INode>(views_[i + 1]));
    }

    KeepWhatTheSceneHolds(nodes);

    INode* root = ip->GetRootNode();
    for (const XRef& x : xrefs_) {
        root->AddNewXRefFile(
            MaxSDK::AssetManagement::AssetUser(x.file, MaxSDK::AssetManagement::kXRefAsset), FALSE,
            (x.flags & kXRefHidden) ? TRUE : FALSE);
        if (x.flags & kXRefDisabled)
            root->SetXRefFlags(root->GetXRefFileCount() - 1, XREF_DISABLED, TRUE);
    }
    theHold.Resume();
    return nodes;
}

std::vector<INode*> SceneReader::Merge(const MergeOptions& options) {
    Interface* ip = GetCOREInterface();
    ILayerManager* manager = GetCOREInterface13()->GetLayerManager();
    theHold.Suspend();
    SubstituteLayers(manager->GetDuplicateLayerWithoutSameHierarchyOnMerge());
    RestoreReferences();
    const std::vector<bool> chosen = ChooseNodes(options);

    // The scene's materials by name, before the merge adds its own.
    std::vector<Mtl*> sceneMtls;
    if (options.dupMtlAction == kMergeDupMtlUseScene) {
        std::vector<INode*> pending{ip->GetRootNode()};
        while (!pending.empty()) {
            INode* n = pending.back();
            pending.pop_back();
            if (Mtl* m = n->GetMtl()) sceneMtls.push_back(m);
            for (int i = 0; i < n->NumberOfChildren(); ++i)
                pending.push_back(n->GetChildNode(i));
        }
    }
    if (options.dupAction == kMergeDupDeleteOld) {
        for (std::int32_t id = 0; id < file_.Objects().Count(); ++id) {
            if (!chosen[static_cast<std::size_t>(id)]) continue;
            while (INode* old = ip->GetINodeByName(As<INode>(id)->GetName()))
                ip->DeleteNode(old, TRUE, FALSE);
        }
    }
    auto rename = [&](INode* node) {
        if (options.dupAction != kMergeDupRename || !ip->GetINodeByName(node->GetName())) return;
        std::wstring base = node->GetName();
        while (!base.empty() && std::iswdigit(base.back()))
            base.pop_back();
        for (int n = 1;; ++n) {
            WStr candidate;
            candidate.printf(L"%s%03d", base.c_str(), n);
            if (!ip->GetINodeByName(candidate)) {
                node->SetName(candidate);
                return;
            }
        }
    };
    std::vector<INode*> nodes = LinkNodes(nullptr, &chosen, rename);
    AddLayers();
    KeepWhatTheSceneHolds(nodes);

    for (INode* node : nodes) {
        Mtl* mtl = node->GetMtl();
        for (Mtl* scene : sceneMtls)
            if (mtl && scene != mtl && scene->GetName() == mtl->GetName()) {
                node->SetMtl(scene);
                break;
            }
    }
    // One addition at a time: each tells the library's dependents.
    MtlBaseLib* library = GetSceneMtls();
    for (INode* node : nodes)
        if (Mtl* mtl = node->GetMtl()) library->Add(mtl); // no message for one already there
    theHold.Resume();
    return nodes;
}

std::vector<INode*> SceneReader::IntoTree(INode* tree) {
    ILayer* defaultLayer = GetCOREInterface13()->GetLayerManager()->GetLayer(0);
    theHold.Suspend();
    for (const Layer& l : layers_)
        file_.Objects().Substitute(l.id, defaultLayer);
    layerAdded_.assign(layers_.size(), false);
    RestoreReferences();
    std::vector<INode*> nodes = LinkNodes(tree);
    KeepWhatTheSceneHolds(nodes);
    theHold.Resume();
    return nodes;
}

} // namespace host::files
