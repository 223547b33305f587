#pragma once
// The process-wide lists of helpers.

#include "sdk/tab.h"

class TorvanesHelper;

// Every existing helper, in creation order.
Tab<TorvanesHelper*>& AllHelpers();
// Helpers created while a file was read, waiting for the decision after the read.
Tab<TorvanesHelper*>& PendingHelpers();
