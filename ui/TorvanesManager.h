#pragma once
// The manager window's entry points. The window itself is not built yet: opening it answers ok
// and refreshing it does nothing.

#include "maxscript/value.h"

// The MAXScript primitive "OpenTorvanesManager": takes no arguments (any argument raises the
// argument-count error) and answers ok.
maxscript::Value OpenTorvanesManager(const maxscript::Args& args);

// Fills the window's table of references again when the window exists and is visible.
void RefreshIfVisible();
