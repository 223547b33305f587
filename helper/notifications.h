#pragma once
// The host notifications that drive the references: one scene-wide set registered by the first
// helper (and again by the first helper after a reset, new scene or file open), forwarders that
// turn host notifications into the records' own reference messages, and the proxy swap at
// render start and end.

struct NotifyInfo;

// Registers the scene-wide set unless it is registered.
void RegisterSceneWideCallbacks();
int AreSceneWideCallbacksRegistered();
// Scene reset, new scene and file open: the set goes, the operation state and bracket flag are
// cleared and the loading-files stack is emptied.
void ResetGlobalCallbacks(void* param, NotifyInfo* info);
// Raised and lowered by the host's notifications 103 and 104.
int GetMergeSuspendCount();
void ResetMergeSuspendCount();
// Reloads every helper whose viewport and render proxy choices differ, in one bracket.
void ReloadForRenderSwitch();
