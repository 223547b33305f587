#pragma once
// The stand-in's core interface and the scene operations behind it.

#include "sdk/interface.h"
#include "src/scene/scenenode.h"

namespace host {

class CoreInterface final : public Interface13 {
public:
    static CoreInterface& Get();

    INode* GetRootNode() override;
    INode* GetINodeByHandle(ULONG handle) override;
    INode* GetINodeByName(const wchar_t* name) override;
    void MakeNameUnique(WStr& name) override;
    INode* CreateObjectNode(Object* obj) override;
    INode* CreateObjectNode(Object* obj, const wchar_t* name) override;
    void* CreateInstance(SClass_ID superID, Class_ID classID) override;
    void DeleteNode(INode* node, BOOL keepChildPosition = TRUE, BOOL redraw = TRUE) override;
    void DeleteNodes(INodeTab& nodes, bool keepChildTM = true, bool redraw = true,
                     bool overrideSlaveTM = false) override;

    TimeValue GetTime() override;
    void SetTime(TimeValue t, BOOL redraw = TRUE) override;

    int GetSelNodeCount() override;
    INode* GetSelNode(int i) override;
    void GetSelNodeTab(INodeTab& nodes) override;
    void SelectNode(INode* node, int clearSel = 1) override;
    void ClearNodeSelection(BOOL redraw = TRUE) override;
    void SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL redraw = TRUE) override;

    BOOL GetQuietMode(BOOL checkServerMode = TRUE) override;
    void SetQuietMode(BOOL onOff) override;
    BOOL IsNetworkRenderServer() override;
    void SetNetworkRenderServer(BOOL onOff) override;

    const WStr& GetCurFilePath() override;
    const WStr& GetCurFileName() override;
    BOOL IsSceneSaveRequired() override;
    void SetSaveRequiredFlag(BOOL required = TRUE) override;

    const wchar_t* GetDir(int which) override;
    HWND GetMAXHWnd() override;

    int NumEffects() override;
    ReferenceTarget* GetEffect(int i) override;
    void AddEffect(ReferenceTarget* effect) override;
    void DeleteEffect(int i) override;

    ILayerManager* GetLayerManager() override;

private:
    CoreInterface() = default;
};

// Creates a scene node under parent (the root for null) holding obj, named name; the creation
// is undoable while holding. No notification.
SceneNode* CreateNodeInScene(Object* obj, const WStr& name, SceneNode* parent = nullptr);
// Deletes one node as the core interface does; notify sends 68/69.
void DeleteSceneNode(SceneNode* node, bool keepChildPosition, bool notify);
// Replaces the selection as an undoable step.
void SetSelectionUndoable(std::vector<SceneNode*> nodes);

} // namespace host
