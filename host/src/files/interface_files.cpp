// The core interface's scene-file operations.

#include "sdk/interface.h"
#include "sdk/scenefile.h"

BOOL Interface::SaveToFile(const wchar_t* path) {
    return host::SaveSceneFile(path);
}

BOOL Interface::LoadFromFile(const wchar_t* path, BOOL) {
    return host::LoadSceneFile(path);
}

BOOL Interface::MergeFromFile(const wchar_t* path, BOOL mergeAll, BOOL selMerged, BOOL refresh,
                              int dupAction, const Tab<WStr>* mrgList, int dupMtlAction,
                              int reparentAction, BOOL includeFullGroup, BOOL last) {
    return host::MergeSceneFile(path, mergeAll, selMerged, refresh, dupAction, mrgList,
                                dupMtlAction, reparentAction, includeFullGroup, last);
}

BOOL Interface::SaveNodes(INodeTab* nodes, const wchar_t* path) {
    return host::SaveNodesToFile(nodes, path);
}

void Interface::ResetScene(BOOL noPrompt) {
    host::ResetScene(noPrompt);
}

void Interface::NewScene() {
    host::NewScene();
}
