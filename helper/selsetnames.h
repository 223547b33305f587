#pragma once
// The names of the host's named selection sets as last seen, so that the records learn which
// set index went away when the user deletes one.

struct NotifyInfo;

void RebuildSelectionSetNameList();
// Notifications 184, 185 and 188.
void CheckNamedSelectionSets(void* param, NotifyInfo* info);
// Notification 10.
void RebuildSelectionSetNamesOnOpen(void* param, NotifyInfo* info);
