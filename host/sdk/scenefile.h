#pragma once
// Scene files: save, open, merge, reset and new scene. The core Interface's SaveToFile,
// LoadFromFile, MergeFromFile, SaveNodes, ResetScene and NewScene forward here; MAXScript has
// saveMaxFile, loadMaxFile, mergeMaxFile, resetMaxFile, maxFilePath and maxFileName.
//
// Agreement with the scene module: an INode's own Save/Load write the node's own data (name,
// flags, transform, wire colour ...); its references (0 transform controller, 1 object,
// 3 material, 6 layer ...) are written by the scene file's reference tables, and the node
// hierarchy (parent, child order) by the scene file's hierarchy table. Nodes, layers,
// materials and every other saved object are created through the class directory with
// ClassDesc::Create(TRUE).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/tab.h"
#include "sdk/wstr.h"

namespace host {

// Merge actions the stand-in implements (others are rejected).
constexpr int kMergeDupKeepBoth = 1;         // duplicate-name nodes: keep both, names unchanged
constexpr int kMergeDupSkip = 2;             // leave out a node whose name the scene has
constexpr int kMergeDupDeleteOld = 3;        // delete the scene's nodes of a merged name
constexpr int kMergeDupRename = 1000;        // rename a merged node whose name is taken
constexpr int kMergeDupMtlKeepMerged = 1000; // duplicate-name materials: keep the merged one
constexpr int kMergeDupMtlUseScene = 1001;   // a merged material of a scene one's name: the scene's
constexpr int kMergeReparentNone = 0;

// Paths may use "\" and "/". Each operation answers TRUE on success. On failure the listener
// receives the error text, LastSceneFileError() answers it, and (for open and merge) the open
// scene is unchanged.

// 13 (file name), write, set the current file path, clear the save-required flag, 14 (also
// after a failure; with the file name when the file was written, else null).
BOOL SaveSceneFile(const wchar_t* path);
// 9 (int* 0), read and check the whole file, clear the scene, create the objects, link nodes,
// layers, material library, selection sets and external-reference entries (their trees loaded
// from their files, see LoadXRefTree), clear the undo buffer, set the current file path, 10
// (also after a failure).
BOOL LoadSceneFile(const wchar_t* path);
// Adds the file's nodes (children of the scene root, names kept even when taken), their
// objects, materials (each added to the material library on its own, which tells the
// library's dependents) and layers (joined by name, see ILayerManager's merge option); clears
// the undo buffer; 67 per node, then the post-merge notification, before returning (handlers
// may merge again). With selMerged the merged nodes become the selection. A name list merges
// only the nodes of those names (case-insensitively) and the nodes they depend on through
// references; a node whose parent is not merged goes under the scene root. dupAction and
// dupMtlAction take the actions above (anything else fails); mergeAll, refresh,
// reparentAction, includeFullGroup and last change nothing here.
BOOL MergeSceneFile(const wchar_t* path, BOOL mergeAll = FALSE, BOOL selMerged = FALSE,
                    BOOL refresh = TRUE, int dupAction = kMergeDupKeepBoth,
                    const Tab<WStr>* mrgList = nullptr, int dupMtlAction = kMergeDupMtlKeepMerged,
                    int reparentAction = kMergeReparentNone, BOOL includeFullGroup = FALSE,
                    BOOL last = FALSE);
// The names of the file's nodes (parents first), without touching the scene; FALSE for a file
// that cannot be read, as an open would fail.
BOOL ReadSceneFileNodeNames(const wchar_t* path, std::vector<std::wstring>& names);
// Writes the given nodes with what they really depend on; 13/14 as a save has them; the
// current file path and the save-required flag stay as they are.
BOOL SaveNodesToFile(const INodeTab* nodes, const wchar_t* path);
// Loads the nodes of external-reference entry `entry` of the scene root from its file (found
// as the entry's asset resolves it) under the entry's tree, between the merge-suspend pair
// 103/104; the file's layers stand for the default layer. FALSE when the entry or its file is
// missing (the tree is left as it is), the entry is disabled (XREF_DISABLED: its file is never
// read) or the file is bad. Opening a scene does this for every entry it restores.
BOOL LoadXRefTree(int entry);
// 5, clear the scene, file path "", 6.
void ResetScene(BOOL noPrompt);
// 7, clear the scene, file path "", 8.
void NewScene();

// The text of the last failed operation ("" after a success).
const WStr& LastSceneFileError();

namespace test {
// LoadSceneFile and MergeSceneFile with the file's content given as bytes (the file name the
// notifications and errors use is "<memory>"): the scene reader's fuzzer calls these.
BOOL LoadSceneFromBytes(const std::uint8_t* data, std::size_t size);
BOOL MergeSceneFromBytes(const std::uint8_t* data, std::size_t size);
} // namespace test

} // namespace host
