#pragma once
// The host notifications that drive the references: one scene-wide set registered by the first
// helper (and again by the first helper after a reset, new scene or file open), forwarders that
// turn host notifications into the records' own reference messages, and the proxy swap at
// render start and end. Every callback takes the registration's parameter (null for the
// scene-wide set) and the notification.

struct NotifyInfo;

// Registers the scene-wide set unless it is registered.
void RegisterSceneWideCallbacks();
int AreSceneWideCallbacksRegistered();
// Scene reset, new scene and file open (an ordinary open only: the integer the call parameter
// points to is 0): the set goes, the operation state and bracket flag are cleared and the
// loading-files stack is emptied.
void ResetGlobalCallbacks(void* param, NotifyInfo* info);
// Raised and lowered by the host's notifications 103 and 104.
int GetMergeSuspendCount();
void ResetMergeSuspendCount();
// Reloads every helper whose viewport and render proxy choices differ, in one bracket; nothing
// on a network render server.
void ReloadForRenderSwitch();

// 59: the node's records hear that its parent changed, its parent's records that a child came.
void SendNodeMessages(void* param, NotifyInfo* info);
// 150 (from the node, the new layer as part) and 199, 197, 132, 130 (from each node of the
// list): the records' own forwards of these notifications.
void ForwardAsRefMsg(void* param, NotifyInfo* info);
// 213 and 214, while the system is idle: the object's dependents hear the code as part.
void ForwardObjectNotice(void* param, NotifyInfo* info);
// 64: a helper's node stays frozen.
void ReleaseHelperNode(void* param, NotifyInfo* info);
// One-shot 69 after a helper's node was deleted: refreshes the manager and clears the undo
// buffer.
void RefreshAfterDelete(void* param, NotifyInfo* info);
// The post-merge code: refreshes the manager while no operation runs.
void RefreshManagerIfIdle(void* param, NotifyInfo* info);
