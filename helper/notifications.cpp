/*
 * Registers one set of host notification callbacks for all helpers, at most once, tracked by a
 * module flag. ResetGlobalCallbacks unregisters the same set when a scene is opened, reset or new.
 * It also returns the operation state to idle and clears the flag, so the next
 * RegisterSceneWideCallbacks registers again. The callbacks count nested merge suspensions, mark
 * modifier changes and renders, and turn render start and end into proxy reloads.
 */
#include "helper/notifications.h"

#include "core/codes.h"
#include "core/exclusions.h"
#include "core/opstate.h"
#include "core/stringtab.h"
#include "core/windowutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "helper/reflayers.h"
#include "helper/saveguard.h"
#include "helper/scenesave.h"
#include "helper/selsetnames.h"
#include "helper/unloadreference.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/notify.h"

namespace {

// Nonzero while kSceneWide is registered. Set only by RegisterSceneWideCallbacks and cleared only
// by ResetGlobalCallbacks.
int theSceneWideRegistered = 0;
// Nesting depth of merge suspension: each begin adds one and each end removes one.
// ResetMergeSuspendCount zeroes it.
int theMergeSuspendCount = 0;

void IncrementSuspendCount(void*, NotifyInfo*) {
    ++theMergeSuspendCount;
}

void DecrementSuspendCount(void*, NotifyInfo*) {
    --theMergeSuspendCount;
}

void SetStateFlagOn(void*, NotifyInfo*) {
    SetChangesSuspended(1);
}

void SetStateFlagOff(void*, NotifyInfo*) {
    SetChangesSuspended(0);
}

// The render flag is set before the reload, so the reload runs with the render state already
// switched; the post-render handler clears it in the same order.
void SetRenderFlagAndReload(void*, NotifyInfo*) {
    SetRenderInProgress(1);
    ReloadForRenderSwitch();
}

void ClearRenderFlagAndReload(void*, NotifyInfo*) {
    SetRenderInProgress(0);
    ReloadForRenderSwitch();
}

// A save is guarded before the pre-save moves anything and reported once the post-save has
// put everything back.
void PreSave(void* param, NotifyInfo* info) {
    GuardScenePreSave(param, info);
    PreSaveCallback(param, info);
}

void PostSave(void* param, NotifyInfo* info) {
    PostSaveCallback(param, info);
    GuardScenePostSave(param, info);
}

// Every entry is registered and unregistered with a null parameter, so the two calls name the same
// registration.
struct SceneWideCallback {
    int code;
    NOTIFYPROC callback;
};

// The set in the order the first helper registers it.
const SceneWideCallback kSceneWide[] = {
    {NOTIFY_FILE_PRE_SAVE, &PreSave},
    {NOTIFY_FILE_POST_SAVE, &PostSave},
    {NOTIFY_FILE_PRE_OPEN, &ResetGlobalCallbacks},
    {NOTIFY_SYSTEM_PRE_RESET, &ResetGlobalCallbacks},
    {NOTIFY_SYSTEM_PRE_NEW, &ResetGlobalCallbacks},
    {NOTIFY_NODE_LINKED, &SendNodeMessages},
    {NOTIFY_NODE_LAYER_CHANGED, &ForwardAsRefMsg},
    {NOTIFY_DISPLAY_PROPERTIES_CHANGED, &ForwardAsRefMsg},
    {NOTIFY_RENDER_PROPERTIES_CHANGED, &ForwardAsRefMsg},
    {NOTIFY_USER_PROPERTIES_CHANGED, &ForwardAsRefMsg},
    {NOTIFY_BONE_PROPERTIES_CHANGED, &ForwardAsRefMsg},
    {NOTIFY_NODE_UNFREEZE, &ReleaseHelperNode},
    {NOTIFY_SCENE_PRE_DELETED_NODE, &DismissDeletedHelper},
    {NOTIFY_NODE_RENAMED, &OnNodeRenamed},
    {NOTIFY_MERGE_SUSPEND_BEGIN, &IncrementSuspendCount},
    {NOTIFY_MERGE_SUSPEND_END, &DecrementSuspendCount},
    {NOTIFY_PRE_MODIFIER_ADDED, &SetStateFlagOn},
    {NOTIFY_PRE_MODIFIER_DELETED, &SetStateFlagOn},
    {NOTIFY_POST_MODIFIER_ADDED, &SetStateFlagOff},
    {NOTIFY_POST_MODIFIER_DELETED, &SetStateFlagOff},
    {NOTIFY_PRE_RENDER, &SetRenderFlagAndReload},
    {NOTIFY_POST_RENDER, &ClearRenderFlagAndReload},
    {PostMergeNotification, &RefreshManagerIfIdle},
    {NOTIFY_SUBANIM_STRUCTURE_CHANGED, &ForwardObjectNotice},
    {NOTIFY_SUBANIM_STRUCTURE_CHANGE_PENDING, &ForwardObjectNotice},
    {NOTIFY_NAMED_SEL_SET_CREATED, &CheckNamedSelectionSets},
    {NOTIFY_NAMED_SEL_SET_DELETED, &CheckNamedSelectionSets},
    {NOTIFY_NAMED_SEL_SET_CHANGED, &CheckNamedSelectionSets},
    {NOTIFY_FILE_POST_OPEN, &RebuildSelectionSetNamesOnOpen},
};

} // namespace

void RegisterSceneWideCallbacks() {
    // Repeated calls are no-ops until ResetGlobalCallbacks clears the flag.
    if (theSceneWideRegistered) return;
    theSceneWideRegistered = 1;
    for (const SceneWideCallback& c : kSceneWide)
        RegisterNotification(c.callback, nullptr, c.code);
}

int AreSceneWideCallbacksRegistered() {
    return theSceneWideRegistered;
}

void ResetGlobalCallbacks(void*, NotifyInfo* info) {
    // Opening a file of another kind than a scene (a null parameter counts as a scene) leaves
    // everything as it is.
    if (info && info->intcode == NOTIFY_FILE_PRE_OPEN && info->callParam &&
        *static_cast<const int*>(info->callParam) != 0)
        return;
    // This also removes ResetGlobalCallbacks itself, so nothing fires again until a helper
    // registers the set anew.
    for (const SceneWideCallback& c : kSceneWide)
        UnRegisterNotification(c.callback, nullptr, c.code);
    SetOperationState(OpIdle);
    SetOperationOpenFlag(0);
    EndGatheringLightsOnce();
    theSceneWideRegistered = 0;
    // Any record of files in the middle of loading is dropped along with the scene.
    ClearStringTab(LoadingFilesStack());
}

int GetMergeSuspendCount() {
    return theMergeSuspendCount;
}

void ResetMergeSuspendCount() {
    theMergeSuspendCount = 0;
}

void ReloadForRenderSwitch() {
    // A network render server never swaps proxies here.
    if (GetCOREInterface()->IsNetworkRenderServer()) return;
    // A reload may take helpers out of the list (a nested reference merged into its outer one):
    // each helper of the list as it stood is reloaded only while it still exists.
    const Tab<TorvanesHelper*> helpers = AllHelpers();
    // The operation is begun lazily, only for the first helper that needs a swap, and is ended
    // only if it was begun.
    bool begun = false;
    for (int i = 0; i < helpers.Count(); ++i) {
        TorvanesHelper* helper = helpers[i];
        bool listed = false;
        // The live list is fetched again for each check, because an earlier reload may have
        // removed this helper.
        for (int j = 0; j < AllHelpers().Count() && !listed; ++j)
            listed = AllHelpers()[j] == helper;
        if (!listed || !helper->NeedsProxySwap()) continue;
        if (!begun) {
            BeginOperation();
            begun = true;
        }
        helper->ReloadFile();
    }
    if (begun) EndOperation();
}

void ReleaseHelperNode(void*, NotifyInfo* info) {
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    // A helper's node that gets unfrozen is frozen again at once; nodes without a helper are left
    // alone.
    if (node && GetTorvanesHelperOf(node)) node->Freeze(TRUE);
}

void RefreshAfterDelete(void* param, NotifyInfo*) {
    // The callback removes itself using the same parameter it was registered with, so each
    // registration refreshes and clears the undo list once.
    UnRegisterNotification(&RefreshAfterDelete, param, NOTIFY_SCENE_POST_DELETED_NODE);
    RefreshManager();
    SetSystemSetting(SYSTEM_SETTING_CLEAR_UNDO);
}

void RefreshManagerIfIdle(void*, NotifyInfo*) {
    // Outside an idle state, a finished merge does not refresh the manager.
    if (GetOperationState() == OpIdle) RefreshManager();
}
