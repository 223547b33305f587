#pragma once
// The process-wide state that tells host callbacks what the plug-in is doing, so that they can
// stand aside while one of its own operations runs. Plain globals of the main thread; none is
// saved with the scene and none is reset when a new scene is opened.

#include "sdk/tab.h"
#include "sdk/wstr.h"

class FPInterface;
class RefAnim;
struct NotifyInfo;

// Operation states (the value SetOperationState receives).
enum OperationState : int {
    OpIdle = 0,
    OpLoad = 1,
    OpUnload = 2,
    OpDismiss = 3,
    OpMerge = 4,
    OpPreSaveCollect = 5,
    OpPostSave = 6,
    OpPreSaveHold = 7,
    OpDuplicate = 8,
    OpRebuildSubAnims = 9,
    OpBracketBegin = 10,
    OpBracketEnd = 11,
    OpSaveAs = 12,
    OpAdvancedReset = 13,
    OpRenameAndLayers = 14,
};

int GetOperationState();
void SetOperationState(int state);
// True exactly in the states 2, 5, 7 and 8 (unload, both pre-save phases, duplicate), in which
// records without overrides stop counting as dependencies.
bool IsOperationBusy();
// True while the host's undo system restores or redoes.
bool IsUndoingOrRedoing();

// 1 between the host's file pre-open and post-open notifications.
int IsFileOpenInProgress();
// The start-up callback registers these for notifications 9 and 10.
void OnFilePreOpen(void* param, NotifyInfo* info);
void OnFilePostOpen(void* param, NotifyInfo* info);

int IsRenderInProgress();
void SetRenderInProgress(int on);

// Raised while the host adds or deletes modifiers: records mark no changes meanwhile.
int GetChangesSuspended();
void SetChangesSuspended(int on);

// Raised while the script interface removes references in bulk.
int IsBulkRemoving();
void SetBulkRemoving(int on);

// Whether scenes are saved with the references merged; never kept between runs.
int GetSaveTorvanesAsMerged();
void SetSaveTorvanesAsMerged(int on);

// Starts at 10; the begin step of every operation bracket adds one.
int GetOperationCounter();
void IncrementOperationCounter();

// The scene file that the pre-save handler last noted; never cleared.
WStr GetSavingFileName();
void SetSavingFileName(const WStr& name);

// Records whose collect ran during a duplicate; the duplicate processes and empties the list.
Tab<RefAnim*>& GetDeferredRecordList();

// The node-based material editor's core interface: looked up on the first call and kept; while
// the host answers null it is looked up again on every call.
FPInterface* GetMtlEditorInterface();
