// The decision on the helpers that a file open or merge brought in: each loads, reloads,
// unloads or stays as it came, by its persistence and reload policy.

#include "helper/fileopen.h"

#include "core/codes.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "helper/reloadcheck.h"
#include "helper/stagedfile.h"
#include "records/RefNode.h"
#include "records/RefNodeLinks.h"
#include "sdk/assetuser.h"
#include "sdk/filetime.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"

#include <optional>

namespace {

// PersistReloadType values.
constexpr int kReloadAlways = 0;
constexpr int kReloadIfChanged = 1;

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The file in use as the user named it (the proxy when the viewport uses it).
MaxSDK::AssetManagement::AssetUser ActiveFile(TorvanesHelper* helper, IParamBlock2* block) {
    const ParamID file =
        helper->GetIntParam(kHelperUseProxyInViewport) ? kHelperProxyFileName : kHelperFileName;
    return block->GetAssetUser(file);
}

} // namespace

void ProcessPendingHelpers(void* param, NotifyInfo* info) {
    // A scene just opened is as its file holds it: what its references bring back does not
    // make it count as changed.
    const bool opened = info && info->intcode == NOTIFY_FILE_POST_OPEN;
    const BOOL saveRequired = GetCOREInterface()->IsSceneSaveRequired();
    UnRegisterNotification(&ProcessPendingHelpers, param, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&ProcessPendingHelpers, param, PostMergeNotification);
    // Helpers queued while the pass runs start a new queue.
    Tab<TorvanesHelper*> helpers = PendingHelpers();
    PendingHelpers().ZeroCount();

    const bool openBracket = !GetOperationOpenFlag();
    if (openBracket) BeginOperation();
    std::optional<OpeningScene> opening;
    if (opened) opening.emplace();
    // A helper destroyed meanwhile has left AllHelpers (and the queue); it is skipped.
    for (int i = 0; i < helpers.Count(); ++i) {
        const Tab<TorvanesHelper*>& all = AllHelpers();
        bool alive = false;
        for (int j = 0; j < all.Count() && !alive; ++j)
            alive = all[j] == helpers[i];
        if (alive) DecideOnFileOpen(helpers[i]);
    }
    // Once the opened scene's references are in: what is linked to nodes that did not come back
    // (gone from their files, or files that could not be read) waits for them where the shot had
    // it, also below a reference whose content the scene kept. (A pass for a file nested in one
    // of them runs while the others are still to come.)
    const Tab<TorvanesHelper*>& all = AllHelpers();
    for (int h = 0; opened && h < all.Count(); ++h)
        for (int i = 0; all[h] && i < all[h]->NumRefNodes(); ++i)
            if (RefNode* record = all[h]->GetRefNode(i)) {
                record->SettleWithoutParent();
                record->SettleChildrenWithoutNode();
            }
    if (openBracket && GetOperationOpenFlag()) EndOperation();
    if (opened) GetCOREInterface()->SetSaveRequiredFlag(saveRequired);
}

void DecideOnFileOpen(TorvanesHelper* helper) {
    IParamBlock2* block = helper->GetBlock();
    if (!block) return;
    // Saved while not loaded, a reference kept in the scene left none of its content there:
    // it loads as one that is not kept.
    const bool savedUnloaded = helper->WasSavedUnloaded();
    helper->ForgetSavedUnloaded();
    if (!block->GetInt(kHelperPersistRef, 0) || savedUnloaded) {
        if (ShouldLoad(helper)) LoadReference(helper);
        return;
    }
    if (!ShouldLoad(helper)) {
        helper->Unload();
        return;
    }
    // The content saved with the scene is what the shot holds while its file is away: a reload
    // (which unloads first) goes ahead only when the file reads as a scene, and merges what was
    // read. A file whose time cannot be read cannot tell whether it changed.
    const WStr path = helper->GetActiveFilePath();
    bool wanted = false;
    switch (block->GetInt(kHelperPersistReloadType, 0)) {
    case kReloadAlways:
        wanted = true;
        break;
    case kReloadIfChanged: {
        const FILETIME time = ReadLastWriteTime(path);
        const bool readable = time.dwLowDateTime != 0 || time.dwHighDateTime != 0;
        wanted = !readable || !SameTime(time, helper->GetFileTime());
        break;
    }
    default:
        break;
    }
    if (wanted) {
        StagedFile staged(path);
        if (ReadyToReplaceContent(helper, ActiveFile(helper, block), staged, true)) {
            helper->ReloadFile(&staged);
            return;
        }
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
