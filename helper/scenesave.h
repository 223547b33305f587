#pragma once
// Saving scenes: the pre-save moves the referenced content out of what the host writes (under
// the hidden external-reference entry "QZTXR", held by a RefHolder on the node "QZHN") and the
// post-save puts it back. A merged save writes the content and leaves the helpers out.

#include "sdk/maxtypes.h"
#include "sdk/wstr.h"

class INode;
struct NotifyInfo;

// Notification 13 (call parameter: the file name) and 14.
void PreSaveCallback(void* param, NotifyInfo* info);
void PostSaveCallback(void* param, NotifyInfo* info);
// True when the node's transform controller is replaceable and its bone mode is off.
BOOL CanKeepNodeWithPlaceholders(INode* node);
// 1 between a pre-save that decided to save merged and its post-save.
int IsSavedMerged();
// Whether a scene save to fileName is a merged one: every save while SaveRefsAsMerged is on,
// and one into the system's temporary folder while MergeForNetworkRender is on.
bool IsMergedSaveOf(const WStr& fileName);

// While the Animation Workbench window is open its track set is emptied and the node selection
// parked for the save; the selection comes back afterwards.
void ParkWorkbenchTrackSet();
void RestoreWorkbenchSelection();
