#pragma once
// Registration of a record's one-shot callback for the end of a file save (notification 14).
// A record registers it at most once however many saves it captured for: an earlier entry of
// the same callback and record is dropped first.

#include "records/OperationStateScope.h"
#include "sdk/notify.h"

class RefAnim;

void RegisterPostSaveOnce(NOTIFYPROC callback, RefAnim* record);
void UnregisterPostSave(NOTIFYPROC callback, RefAnim* record);
// Removes every entry of record from the deferred list of a running duplicate.
void DropFromDeferredList(RefAnim* record);
// Appends record to the deferred list.
void AppendToDeferredList(RefAnim* record);
// After a record made a holder: during a save, callback (once) releases it when the save has
// ended; during a duplicate, the record goes on the deferred list; otherwise nothing.
void KeepHolderUntilReleased(NOTIFYPROC callback, RefAnim* record);
// The body of a post-save callback: unregisters it and clears the record's reference
// holderIndex as the system's own change, not the user's.
void ReleaseHolderAfterSave(NOTIFYPROC callback, RefAnim* record, int holderIndex);

// A record's write at the end of a save, as the system's own change: the operation state is
// post-save and the scene's save-required flag stays as the save left it (the host cleared it
// for the file just written; the write only puts back what the save took apart).
class PostSaveWriteScope {
public:
    PostSaveWriteScope();
    ~PostSaveWriteScope();
    PostSaveWriteScope(const PostSaveWriteScope&) = delete;
    PostSaveWriteScope& operator=(const PostSaveWriteScope&) = delete;

private:
    OperationStateScope state_{OpPostSave};
    BOOL saveRequired_;
};
