// Reference operations still answered by nothing; each moves to the file of its own kind (load,
// unload and the operations built on it, the decision on file open, the static script
// interface) as it is built.

#include "helper/TorvanesHelper.h"
#include "helper/TorvanesInterface.h"
#include "helper/fileopen.h"
#include "helper/loadreference.h"
#include "helper/unloadreference.h"
#include "sdk/assetuser.h"
#include "sdk/inode.h"

int TorvanesHelper::Reload() {
    return 0;
}
int TorvanesHelper::Unload() {
    return 0;
}
int TorvanesHelper::Merge() {
    return 0;
}
int TorvanesHelper::Dismiss() {
    return 0;
}
int TorvanesHelper::Reset() {
    return 0;
}
int TorvanesHelper::Overwrite() {
    return 0;
}
int TorvanesHelper::SaveAs(const WStr&) {
    return 0;
}
Tab<INode*> TorvanesHelper::GetNodes() {
    return Tab<INode*>();
}
void TorvanesHelper::CollectRecords() {}
void TorvanesHelper::RestoreRecordStates() {}
void TorvanesHelper::ReplaceWithPlaceholders(INode*, const Matrix3&) {}
void TorvanesHelper::ReleaseUnusedRefNodes() {}
void TorvanesHelper::ReleaseUnusedRefMaterials() {}
int LoadReference(TorvanesHelper*) {
    return 0;
}
int MergeFileIntoScene(TorvanesHelper*, const MaxSDK::AssetManagement::AssetUser&, Tab<INode*>&) {
    return 0;
}
WStrTab& LoadingFilesStack() {
    static WStrTab stack;
    return stack;
}
FILETIME ReadLastWriteTime(const WStr&) {
    return FILETIME{};
}
void UnloadReference(TorvanesHelper*) {}
BOOL CanTakePlaceholder(INode*) {
    return TRUE;
}
void DismissDeletedHelper(void*, NotifyInfo*) {}
void ProcessPendingHelpers(void*, NotifyInfo*) {}
void DecideOnFileOpen(TorvanesHelper*) {}
BOOL ShouldLoad(TorvanesHelper*) {
    return TRUE;
}
INode* AddTorvane(const WStr&, const WStr&, BOOL, BOOL, BOOL, BOOL) {
    return nullptr;
}
void AddTorvaneDialog() {}
Tab<INode*> GetAllTorvanes() {
    return Tab<INode*>();
}
void RemoveAllTorvanes() {}
void ReloadTorvanes(const Tab<int>&) {}
void RemoveTorvanes(const Tab<int>&) {}
void ResetTorvanes(const Tab<int>&) {}
void MergeTorvanes(const Tab<int>&) {}
