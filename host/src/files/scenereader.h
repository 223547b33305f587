#pragma once
// Reads a scene file into a staging area and puts it into the open scene: the whole file is
// read and checked (every object created and loaded, every table validated) before the open
// scene is touched, so a bad file changes nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fileimage.h"
#include "scenedata.h"
#include "sdk/scenefile.h"

class INode;
class ILayer;

namespace host::files {

// What a merge takes from the file and what it does with names the scene has already.
struct MergeOptions {
    // Only the nodes of these names (and the nodes they depend on); null for every node.
    const Tab<WStr>* names = nullptr;
    int dupAction = kMergeDupKeepBoth;
    int dupMtlAction = kMergeDupMtlKeepMerged;
};

class SceneReader {
public:
    // Reads and checks the whole file; false with the reason when it is not a good scene file.
    bool Read(std::vector<std::uint8_t> bytes, std::wstring& error);

    // Empties the open scene and puts the file's content in its place (nodes, hierarchy,
    // layers, current layer, material library, named selection sets, external-reference
    // entries, render effects). Answers the nodes made, parents first.
    std::vector<INode*> Open();
    // Adds the file's nodes under the scene root with their layers (joined with the scene's
    // by name, see the layer manager's merge option) and adds the materials of the merged
    // nodes to the material library one at a time. Answers the nodes made, parents first.
    // The options choose the nodes and what happens to duplicate names (see MergeSceneFile).
    std::vector<INode*> Merge(const MergeOptions& options = {});
    // The names of the file's nodes, in the order a merge links them.
    std::vector<std::wstring> NodeNames();
    // Puts the file's nodes under the tree root of an external-reference entry; the file's
    // layers stand for the scene's default layer, its materials stay out of the library.
    // Answers the nodes made, parents first.
    std::vector<INode*> IntoTree(INode* tree);
    // The scripts' state the file keeps (see scenedata.h); Open does not apply it.
    const SceneDataItems& SceneData() const { return sceneData_; }

private:
    struct Layer {
        std::int32_t id;
        std::int32_t parent;
        std::uint32_t flags;
    };
    struct SelSet {
        std::wstring name;
        std::vector<std::int32_t> nodes;
    };
    struct XRef {
        std::uint32_t flags;
        std::wstring file;
    };

    bool ReadTables(std::wstring& error);
    bool ReadIds(std::vector<std::int32_t>& ids);
    template <class T> T* As(std::int32_t id);

    // The file's layers go into the scene: joined with a scene layer of the same name (with
    // sameHierarchy, only when their parents' names match too; else renamed "<name>001" ...)
    // or added. Answers the layers added.
    void SubstituteLayers(bool sameHierarchy);
    std::vector<ILayer*> AddLayers();
    // Links the nodes (top level under top, the scene root for null; nodes the file holds
    // outside its hierarchy, too); answers them parents first. With chosen, only the chosen
    // ids are linked, a chosen node under an unchosen parent at the top level; beforeLink sees
    // each node before it joins the scene.
    std::vector<INode*> LinkNodes(INode* top = nullptr, const std::vector<bool>* chosen = nullptr,
                                  const std::function<void(INode*)>& beforeLink = {});
    // The chosen nodes of a merge: by name, without skipped duplicates, with every staged node
    // that a chosen one reaches through references.
    std::vector<bool> ChooseNodes(const MergeOptions& options);
    void RestoreReferences();
    // Frees what the scene does not reach now.
    void KeepWhatTheSceneHolds(const std::vector<INode*>& nodes);

    std::vector<std::uint8_t> bytes_;
    FileReader file_;
    std::vector<std::int32_t> top_;
    std::vector<std::pair<std::int32_t, std::int32_t>> hierarchy_; // node, parent
    std::vector<Layer> layers_;
    std::vector<bool> layerAdded_; // per layers_ entry: added to the scene, not joined
    std::vector<std::int32_t> library_;
    std::vector<SelSet> selSets_;
    std::vector<XRef> xrefs_;
    std::vector<std::int32_t> effects_;
    // Viewport views: (slot, node id) pairs.
    std::vector<std::int32_t> views_;
    SceneDataItems sceneData_;
};

// Creates an object of a registered class for loading (ClassDesc::Create(TRUE)); null for an
// unknown class or one whose objects are no reference targets.
ReferenceTarget* CreateForLoading(SClass_ID superclass, Class_ID id);

} // namespace host::files
