#pragma once
// The host's core interface: the scene root, node creation and deletion, selection, time,
// modes, folders and the scene-level collections.

#include <vector>

#include "sdk/inode.h"
#include "sdk/tab.h"

class BaseObject;
class ILayerManager;
class MacroRecorder;
class Mtl;
class MtlBase;
class Object;
class Texmap;

// How CloneNodes copies a node's object: a copy, the same object, or a new derived object over
// the same object.
enum CloneType { NODE_COPY, NODE_INSTANCE, NODE_REFERENCE, NODE_NONE };

// Sample slots of the compact material editor.
constexpr int NUM_MTL_SLOTS = 24;

// Command-panel task modes.
constexpr int TASK_MODE_CREATE = 1;
constexpr int TASK_MODE_MODIFY = 2;
constexpr int TASK_MODE_HIERARCHY = 3;
constexpr int TASK_MODE_MOTION = 4;
constexpr int TASK_MODE_DISPLAY = 5;
constexpr int TASK_MODE_UTILITY = 6;

// Flags of Animatable::BeginEditParams and EndEditParams.
constexpr ULONG BEGIN_EDIT_CREATE = 1 << 0; // the object is being created
constexpr ULONG END_EDIT_REMOVEUI = 1 << 0; // the rollouts go away

// Flags of RedrawViews.
constexpr DWORD REDRAW_BEGIN = 1 << 0;
constexpr DWORD REDRAW_INTERACTIVE = 1 << 1;
constexpr DWORD REDRAW_END = 1 << 2;
constexpr DWORD REDRAW_NORMAL = 1 << 3;

// Folders of GetDir.
constexpr int APP_SCENE_DIR = 3;
constexpr int APP_MAXROOT_DIR = 20;
constexpr int APP_TEMP_DIR = 29;

class Interface {
public:
    virtual ~Interface() = default;

    // ---- Nodes ------------------------------------------------------------------------------
    virtual INode* GetRootNode() = 0;
    // The scene node with that handle (the root for 0); null when there is none.
    virtual INode* GetINodeByHandle(ULONG handle) = 0;
    // The first scene node, in depth-first order from the root, with exactly that name.
    virtual INode* GetINodeByName(const wchar_t* name) = 0;
    // Makes name unused by any scene node: unchanged when free, else the name followed by
    // "%03d" from 001 up until no node has it.
    virtual void MakeNameUnique(WStr& name) = 0;
    // A new node under the root holding obj (may be null), named after the object's default
    // node name, or name as given (never made unique); broadcasts NOTIFY_NODE_CREATED.
    virtual INode* CreateObjectNode(Object* obj) = 0;
    virtual INode* CreateObjectNode(Object* obj, const wchar_t* name) = 0;
    // A new instance of the class from the class directory; null for an unknown class.
    virtual void* CreateInstance(SClass_ID superID, Class_ID classID) = 0;
    // Deletes a node (never the root): NOTIFY_SCENE_PRE_DELETED_NODE, REFMSG_TARGET_DELETED to
    // its dependents, children linked to its parent (keepChildPosition keeps their world
    // transform), references to it nulled, NOTIFY_SCENE_POST_DELETED_NODE. While theHold is
    // holding the deletion is undoable and the node is parked.
    virtual void DeleteNode(INode* node, BOOL keepChildPosition = TRUE, BOOL redraw = TRUE) = 0;

    // Clones the nodes (with expandHierarchies also their descendants) through one RemapDir:
    // new nodes named after the originals with the next free "%03d" number, their node data,
    // controllers cloned, the object cloned, shared or referenced (cloneType), material and layer
    // shared; a clone's parent is its original parent's clone when that was cloned too, else the
    // original parent, and the other clones move by offset. Then the directory backpatches (a
    // clone's reference to a cloned original goes to its clone), NOTIFY_NODE_CREATED goes out
    // per clone and NOTIFY_POST_NODES_CLONED once. Undoable while holding. resultSource and
    // resultTarget receive the originals and their clones in the same order. Answers false when
    // there was nothing to clone. Implemented by the cloning module.
    virtual bool CloneNodes(INodeTab& nodes, Point3& offset, bool expandHierarchies = true,
                            CloneType cloneType = NODE_COPY, INodeTab* resultSource = nullptr,
                            INodeTab* resultTarget = nullptr);

    // ---- Time -------------------------------------------------------------------------------
    virtual TimeValue GetTime() = 0;
    virtual void SetTime(TimeValue t, BOOL redraw = TRUE) = 0;

    // ---- Selection (undoable while holding) ---------------------------------------------------
    virtual int GetSelNodeCount() = 0;
    virtual INode* GetSelNode(int i) = 0; // null outside 0..GetSelNodeCount()-1
    virtual void GetSelNodeTab(INodeTab& nodes) = 0;
    // Selects node; clearSel first clears the selection.
    virtual void SelectNode(INode* node, int clearSel = 1) = 0;
    virtual void ClearNodeSelection(BOOL redraw = TRUE) = 0;
    // Adds (sel) or removes the nodes.
    virtual void SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL redraw = TRUE) = 0;

    // ---- Modes ------------------------------------------------------------------------------
    // checkServerMode: also true while running as a network render server.
    virtual BOOL GetQuietMode(BOOL checkServerMode = TRUE) = 0;
    virtual void SetQuietMode(BOOL onOff) = 0;
    virtual BOOL IsNetworkRenderServer() = 0;
    virtual void SetNetworkRenderServer(BOOL onOff) = 0;

    // ---- Scene file ---------------------------------------------------------------------------
    // The path of the last open or save ("" after reset) and its file-name part.
    virtual const WStr& GetCurFilePath() = 0;
    virtual const WStr& GetCurFileName() = 0;
    virtual BOOL IsSceneSaveRequired() = 0;
    virtual void SetSaveRequiredFlag(BOOL required = TRUE) = 0;

    // Saving, opening, merging, resetting (scenefile.h tells what each does; paths may use "\"
    // and "/"). Implemented by the scene-file module, not by the core interface's class.
    virtual BOOL SaveToFile(const wchar_t* path);
    virtual BOOL LoadFromFile(const wchar_t* path, BOOL refresh = TRUE);
    virtual BOOL MergeFromFile(const wchar_t* path, BOOL mergeAll = FALSE, BOOL selMerged = FALSE,
                               BOOL refresh = TRUE, int dupAction = 1,
                               const Tab<WStr>* mrgList = nullptr, int dupMtlAction = 1000,
                               int reparentAction = 0, BOOL includeFullGroup = FALSE,
                               BOOL last = FALSE);
    virtual BOOL SaveNodes(INodeTab* nodes, const wchar_t* path);
    virtual void ResetScene(BOOL noPrompt = FALSE);
    virtual void NewScene();

    // ---- Command panel, macro recorder, prompt line (implemented by their modules) --------------
    // The command panel's task mode (TASK_MODE_CREATE at start). Leaving the modify mode ends the
    // editing of the current edit object; entering it with one node selected begins editing the
    // top of that node's stack (its top modifier, else its base object).
    virtual int GetCommandPanelTaskMode();
    virtual void SetCommandPanelTaskMode(int mode);
    // The object (or modifier) the modify panel edits; null outside the modify mode, when
    // nothing is edited or when it was deleted.
    virtual BaseObject* GetCurEditObject();
    // Switches to the modify mode and edits obj (null: nothing): the previous edit object hears
    // REFMSG_END_EDIT and gets EndEditParams, obj gets BeginEditParams and sends
    // REFMSG_BEGIN_EDIT to its dependents.
    virtual void SetCurEditObject(BaseObject* obj, INode* hintNode = nullptr);
    virtual MacroRecorder* GetMacroRecorder();
    // The prompt line (the same calls as the free functions of ui.h).
    virtual void PushPrompt(const wchar_t* text);
    virtual void PopPrompt();
    virtual void ReplacePrompt(const wchar_t* text);
    virtual void DisplayTempPrompt(const wchar_t* text, int milliseconds = 1000);
    virtual void RemoveTempPrompt();

    // ---- Compact material editor (implemented by the editors' module) ------------------------
    // NUM_MTL_SLOTS sample slots, numbered from 0, each holding a material or map (or nothing:
    // the stand-in's editor starts empty and empties again with the scene). The editor holds
    // its items by reference.
    virtual MtlBase* GetMtlSlot(int slot);
    // Puts mb into the slot (-1: the active slot); the item the slot held before is dropped.
    // Undoable while holding.
    virtual void PutMtlToMtlEditor(MtlBase* mb, int slot = -1);
    virtual int GetActiveMtlSlot();
    virtual void SetActiveMtlSlot(int slot);
    // A slot is in use when its item has a dependent besides the editor (a node, a material
    // that uses the map, ...); AreMtlSlotsInUse: any slot is.
    virtual BOOL IsMtlSlotInUse(int slot);
    virtual BOOL AreMtlSlotsInUse();
    // Shows map in the viewports as mtl's active map (Mtl::SetActiveTexmap), or stops showing
    // it; subNum is the map's slot in mtl (-1: unknown). A null map or material does nothing.
    // Every call is logged (texturedisplay.h). Implemented by the materials module.
    virtual void ActivateTexture(Texmap* map, Mtl* mtl, int subNum = -1);
    virtual void DeActivateTexture(Texmap* map, Mtl* mtl, int subNum = -1);

    // ---- Viewports (implemented by the viewports' module) --------------------------------------
    // Draws the viewports again at time t. The stand-in has no viewports: the call is noted
    // (host::test::ViewRedraws).
    virtual void RedrawViews(TimeValue t, DWORD vpFlags = REDRAW_NORMAL,
                             ReferenceTarget* change = nullptr);

    // ---- Folders and windows ------------------------------------------------------------------
    // APP_SCENE_DIR, APP_MAXROOT_DIR, APP_TEMP_DIR (the private per-user temporary folder);
    // never with a trailing separator; "" for an unknown folder.
    virtual const wchar_t* GetDir(int which) = 0;
    virtual HWND GetMAXHWnd() = 0;

    // ---- Render effects -----------------------------------------------------------------------
    // The scene's render-effects list. Entries are held by reference.
    virtual int NumEffects() = 0;
    virtual ReferenceTarget* GetEffect(int i) = 0;
    virtual void AddEffect(ReferenceTarget* effect) = 0;
    virtual void DeleteEffect(int i) = 0;
};

// What plug-ins receive in BeginEditParams and the creation calls: the core interface.
class IObjParam : public Interface {};
class IObjCreate : public IObjParam {};

class ViewExp;

class Interface7 : public IObjCreate {
public:
    // Viewport i (0 to 3) of the scene, or null for another index. Which node each looks
    // through is saved with the scene and cleared with it.
    ViewExp* getViewExp(int i);
};

class Interface9 : public Interface7 {
public:
    // Deletes the nodes as DeleteNode does, one after the other in list order. A handler of
    // NOTIFY_SCENE_PRE_DELETED_NODE may delete or change other nodes of the batch; nodes gone
    // meanwhile are skipped.
    virtual void DeleteNodes(INodeTab& nodes, bool keepChildTM = true, bool redraw = true,
                             bool overrideSlaveTM = false) = 0;
};

class Interface13 : public Interface9 {
public:
    // The scene's layer manager (never null).
    virtual ILayerManager* GetLayerManager() = 0;
};

Interface* GetCOREInterface();
IObjParam* GetIObjParam(); // the core interface as IObjParam
Interface7* GetCOREInterface7();
Interface9* GetCOREInterface9();
Interface13* GetCOREInterface13();

namespace host::test {
// One RedrawViews call: its time and flags.
struct ViewRedraw {
    TimeValue t = 0;
    DWORD flags = 0;
    bool operator==(const ViewRedraw&) const = default;
};
// The RedrawViews calls since the last clear, oldest first.
const std::vector<ViewRedraw>& ViewRedraws();
void ClearViewRedraws();
} // namespace host::test
