#pragma once
// The stand-in's own scene entry points: what the scene reader and writer, the host
// application and tests use besides the core interface.

#include <filesystem>

#include "sdk/interface.h"

class ReferenceTarget;

namespace host {

// The scene node holder (Class_ID SCENE_NODE_HOLDER_CLASS_ID): one object for the whole
// process whose references are the scene's nodes (not the root); a dependent of every node.
constexpr Class_ID SCENE_NODE_HOLDER_CLASS_ID(0x2a930130, 0x168b3dd9);
ReferenceTarget* GetSceneNodeHolder();

// A node that is not yet in the scene (the scene reader's class descriptor makes nodes this
// way and restores their references before linking them).
INode* NewNode();
// Links a node made by NewNode under parent (the root when null) and enters it into the
// scene (handle, scene node holder) without any notification or undo record.
void AddLoadedNode(INode* node, INode* parent = nullptr);

// Empties the scene for reset, new and open: deletes every node under the root and in the
// external-reference trees without NOTIFY_SCENE_PRE/POST_DELETED_NODE (dependents still get
// REFMSG_TARGET_DELETED), removes every external-reference entry, every layer but "0"
// (which becomes current again), every named selection set, render effect and material
// library entry, clears the selection, the time and the undo buffer. The root node and the scene
// node holder stay.
void ClearScene();

// The current scene file ("" for none); the core interface's GetCurFilePath answers it.
void SetCurFilePath(const std::filesystem::path& path);
void SetCurFilePath(const WStr& path);

// The folders of Interface::GetDir, settable by the host application (APP_TEMP_DIR defaults
// to the OS layer's private per-user temporary folder).
void SetDir(int which, const WStr& path);

// The project folder: relative asset names are looked up in it (after the open scene's
// folder), as are the file names of full-path assets that no longer exist. Until one is set it
// is the working folder the process started in (fixed at the first question). Setting it also
// makes its "scenes" subfolder the scenes folder (APP_SCENE_DIR).
void SetProjectFolder(const WStr& path);
// Trailing separators are dropped when a folder is set.
const WStr& GetProjectFolder();

namespace test {
// Makes the scene empty and the scene state as at start-up (modes, file path, folders kept).
void ResetSceneForTest();
} // namespace test

} // namespace host
