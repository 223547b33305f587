#include "types/postsave.h"

#include "core/opstate.h"
#include "refanim/RefAnim.h"
#include "sdk/interface.h"
#include "sdk/notifycodes.h"

void RegisterPostSaveOnce(NOTIFYPROC callback, RefAnim* record) {
    UnRegisterNotification(callback, record, NOTIFY_FILE_POST_SAVE);
    RegisterNotification(callback, record, NOTIFY_FILE_POST_SAVE);
}

void UnregisterPostSave(NOTIFYPROC callback, RefAnim* record) {
    UnRegisterNotification(callback, record, NOTIFY_FILE_POST_SAVE);
}

void DropFromDeferredList(RefAnim* record) {
    Tab<RefAnim*>& deferred = GetDeferredRecordList();
    for (int i = deferred.Count() - 1; i >= 0; --i)
        if (deferred[i] == record) deferred.Delete(i, 1);
}

void AppendToDeferredList(RefAnim* record) {
    GetDeferredRecordList().Append(1, &record);
}

void KeepHolderUntilReleased(NOTIFYPROC callback, RefAnim* record) {
    const int state = GetOperationState();
    if (state == OpPreSaveCollect)
        RegisterPostSaveOnce(callback, record);
    else if (state == OpDuplicate)
        AppendToDeferredList(record);
}

void ReleaseHolderAfterSave(NOTIFYPROC callback, RefAnim* record, int holderIndex) {
    UnregisterPostSave(callback, record);
    PostSaveWriteScope scope;
    record->ReplaceReference(holderIndex, nullptr);
}

PostSaveWriteScope::PostSaveWriteScope()
    : saveRequired_(GetCOREInterface()->IsSceneSaveRequired()) {}

PostSaveWriteScope::~PostSaveWriteScope() {
    GetCOREInterface()->SetSaveRequiredFlag(saveRequired_);
}
