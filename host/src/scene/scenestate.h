#pragma once
// The state of the one scene of the process: its root, the nodes by handle and by name, the
// selection, modes, folders and the scene-level collections.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/scene/scenenode.h"

namespace host {

class RefList;

class SceneState {
public:
    // Made on first use and kept for the process (never destroyed: objects of the scene may
    // outlive static destruction).
    static SceneState& Get();

    SceneNode* Root() const { return root_; }
    // The scene node holder.
    RefList* Holder() const { return holder_; }
    RefList* Effects() const { return effects_; }

    // ---- Membership ---------------------------------------------------------------------------
    // Enters a node into the scene: a handle (a fresh one unless it has one already), the
    // name index and, with addToHolder, a new slot of the scene node holder. No undo record,
    // no notification. Answers the holder slot made (-1 without one). The holder drops its empty
    // slots first when they outnumber the filled ones and no creation record holds a slot
    // number, so that a long session of deletions and creations keeps it small.
    int Enter(SceneNode* node, bool addToHolder = true);
    // The creation undo records alive, each holding the number of its node's holder slot.
    void CreationRecordMade() { ++creationRecords_; }
    void CreationRecordGone() { --creationRecords_; }
    // Takes a node out of the scene's indexes (handle and name); the holder keeps its slot
    // (the reference graph nulls it when the node is deleted).
    void Leave(SceneNode* node);
    SceneNode* ByHandle(ULONG handle) const;
    // The first node with exactly that name among the root's descendants, depth first.
    SceneNode* ByName(const wchar_t* name) const;
    // Whether a node of the scene (root descendants or external-reference trees) has the name.
    bool NameInUse(const std::wstring& name) const;
    void Renamed(SceneNode* node, const std::wstring& oldName);
    std::size_t NodeCount() const { return byHandle_.size(); }

    // ---- Selection ----------------------------------------------------------------------------
    const std::vector<SceneNode*>& Selection() const { return selection_; }
    // Replaces the selection without undo; keeps the nodes' selected flags in step.
    void SetSelection(std::vector<SceneNode*> nodes);

    // ---- Modes and state ----------------------------------------------------------------------
    TimeValue time = 0;
    bool quiet = false;
    bool networkServer = false;
    bool saveRequired = false;
    WStr filePath;
    WStr fileName;
    std::map<int, WStr> dirs;
    // Empty until set or first asked for (then the working folder).
    WStr projectFolder;

    // Marks the scene as changed (the save-required flag).
    void Changed() { saveRequired = true; }

private:
    SceneState();

    SceneNode* root_;
    RefList* holder_;
    RefList* effects_;
    ULONG nextHandle_ = 1;
    int creationRecords_ = 0;
    std::unordered_map<ULONG, SceneNode*> byHandle_;
    std::unordered_multimap<std::wstring, SceneNode*> byName_;
    std::vector<SceneNode*> selection_;
};

} // namespace host
