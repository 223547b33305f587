#pragma once
// Loading a reference: the referenced file merged into the scene, a record for every merged
// node and material (records that survived the last unload are re-used and re-apply their
// overrides), the merged layers recorded, nodes the user deleted deleted again, nested
// references flattened into this one.

#include "core/stringtab.h"
#include "sdk/filetime.h"
#include "sdk/tab.h"
#include "sdk/wstr.h"

class ILayer;
class INode;
class IParamBlock2;
class StagedFile;
class TorvanesHelper;
namespace MaxSDK::AssetManagement {
class AssetUser;
}

// The mark of the nodes that existed before a merge.
constexpr DWORD MERGEPROP_PROPERTY_ID = 0x9663DFA5;

// A layer that merged nodes use, for one load.
struct MergedLayer {
    ILayer* Layer = nullptr;
    // The layer's name when the record was made (its name in the referenced file).
    WStr Name;
    // 1 when the layer was in the scene before the merge.
    int Existed = 0;
    // The merged nodes on the layer, each once.
    Tab<INode*> Nodes;
    // The record of the parent layer, or null.
    MergedLayer* Parent = nullptr;
};

// 1 when the reference was loaded; 0 when already loaded, without block, inactive, nothing
// merged, its file could not be read (reported; the reference counts as loaded, without
// content), or after a reported error. staged, when it is a copy of the file to merge, is what
// the load merges (a reload checks the copy before the content leaves the scene).
int LoadReference(TorvanesHelper* helper, StagedFile* staged = nullptr);
// The file a load merges: the proxy when the current mode (a render, or the viewport) uses it.
MaxSDK::AssetManagement::AssetUser FileToMerge(IParamBlock2* block);
// What a merge read.
struct MergeOutcome {
    // The asset names a file that cannot be found (Missing) or read: nothing was merged.
    bool Unread = false;
    bool Missing = false;
    // The last-write time of what was merged; zero when nothing was, or when the file changed
    // while it was read.
    FILETIME Time{};
};
// Merges the file of asset into the scene and fills merged with the new nodes; 0 for an empty
// path or a file that would close a circle of references. Throws on failure. The host merges a
// private copy of the file: staged when it is a copy of that file, else one made now.
int MergeFileIntoScene(TorvanesHelper* helper, const MaxSDK::AssetManagement::AssetUser& asset,
                       Tab<INode*>& merged, MergeOutcome* outcome = nullptr,
                       StagedFile* staged = nullptr);
// Paths of the files whose merge is under way, innermost last.
WStrTab& LoadingFilesStack();
// The file's last-write time; zero when it cannot be opened or read.
FILETIME ReadLastWriteTime(const WStr& path);
