// Scene-side helper work still answered by nothing; each moves to the file of its own kind
// (notifications, saving, layers, named selection sets) as it is built.

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "helper/notifications.h"
#include "helper/reflayers.h"
#include "helper/scenesave.h"
#include "helper/selsetnames.h"

void TorvanesHelper::RecordRenamedLayers(const WStr&) {}
void TorvanesHelper::UpdateMergedLayers(Tab<MergedLayer*>&) {}
void TorvanesHelper::PruneRefLayers() {}
void RegisterSceneWideCallbacks() {}
int AreSceneWideCallbacksRegistered() {
    return 0;
}
void ResetGlobalCallbacks(void*, NotifyInfo*) {}
int GetMergeSuspendCount() {
    return 0;
}
void ResetMergeSuspendCount() {}
void ReloadForRenderSwitch() {}
void PreSaveCallback(void*, NotifyInfo*) {}
void PostSaveCallback(void*, NotifyInfo*) {}
BOOL CanKeepNodeWithPlaceholders(INode*) {
    return TRUE;
}
int IsSavedMerged() {
    return 0;
}
void DropMergedLayer(void*, NotifyInfo*) {}
void DropDeletedLayer(void*, NotifyInfo*) {}
void OnNodeRenamed(void*, NotifyInfo*) {}
void ApplyHelperRename(TorvanesHelper*, const WStr&, const WStr&) {}
void ApplyPrefixSwitch(TorvanesHelper*) {}
ILayer* RenameLayerForHelper(TorvanesHelper*, ILayer*, const WStr&, int* flag) {
    if (flag) *flag = 1;
    return nullptr;
}
int HasNodesInLayerTree(ILayer*) {
    return 0;
}
int TryDeleteLayerTree(TorvanesHelper*, ILayer*) {
    return 0;
}
void DeleteRefLayers(TorvanesHelper*) {}
void RebuildSelectionSetNameList() {}
void CheckNamedSelectionSets(void*, NotifyInfo*) {}
void RebuildSelectionSetNamesOnOpen(void*, NotifyInfo*) {}
