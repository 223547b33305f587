// The decision on the helpers that a file open or merge brought in: each loads, reloads,
// unloads or stays as it came, by its persistence and reload policy.

#include "helper/fileopen.h"

#include "core/codes.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "sdk/filetime.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"

namespace {

// PersistReloadType values.
constexpr int kReloadAlways = 0;
constexpr int kReloadIfChanged = 1;

bool FileExists(const WStr& path) {
    if (path.isNull()) return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

} // namespace

void ProcessPendingHelpers(void* param, NotifyInfo*) {
    UnRegisterNotification(&ProcessPendingHelpers, param, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&ProcessPendingHelpers, param, PostMergeNotification);
    // Helpers queued while the pass runs start a new queue.
    Tab<TorvanesHelper*> helpers = PendingHelpers();
    PendingHelpers().ZeroCount();

    const bool openBracket = !GetOperationOpenFlag();
    if (openBracket) BeginOperation();
    // A helper destroyed meanwhile has left AllHelpers (and the queue); it is skipped.
    for (int i = 0; i < helpers.Count(); ++i) {
        const Tab<TorvanesHelper*>& all = AllHelpers();
        bool alive = false;
        for (int j = 0; j < all.Count() && !alive; ++j)
            alive = all[j] == helpers[i];
        if (alive) DecideOnFileOpen(helpers[i]);
    }
    if (openBracket && GetOperationOpenFlag()) EndOperation();
}

void DecideOnFileOpen(TorvanesHelper* helper) {
    IParamBlock2* block = helper->GetBlock();
    if (!block) return;
    if (!block->GetInt(kHelperPersistRef, 0)) {
        if (ShouldLoad(helper)) LoadReference(helper);
        return;
    }
    if (!ShouldLoad(helper)) {
        helper->Unload();
        return;
    }
    bool reload = false;
    switch (block->GetInt(kHelperPersistReloadType, 0)) {
    case kReloadAlways:
        reload = FileExists(helper->GetActiveFilePath());
        break;
    case kReloadIfChanged:
        reload = !SameTime(ReadLastWriteTime(helper->GetActiveFilePath()), helper->GetFileTime());
        break;
    default:
        break;
    }
    if (reload) {
        helper->Reload();
        return;
    }
    // The content saved with the scene stays: it counts as loaded, so that switching Active on
    // cannot merge a second copy.
    helper->SetLoaded(1);
}

BOOL ShouldLoad(TorvanesHelper* helper) {
    if (!helper->GetIntParam(kHelperOverlay)) return TRUE;
    if (LoadingFilesStack().Count() > 0) return FALSE;
    return helper->GetSceneRoot() == GetCOREInterface()->GetRootNode();
}
