#pragma once
// The decision, once a file open or merge has been read, whether each helper read from it
// loads, reloads, unloads or stays as it is.

#include "sdk/maxtypes.h"

class TorvanesHelper;
struct NotifyInfo;

// One-shot callback of notifications 10 and the post-merge code.
void ProcessPendingHelpers(void* param, NotifyInfo* info);
void DecideOnFileOpen(TorvanesHelper* helper);
BOOL ShouldLoad(TorvanesHelper* helper);
