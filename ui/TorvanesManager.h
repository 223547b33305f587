#pragma once
// The manager window's entry points. The window itself is not built yet: opening it answers ok,
// refreshing and closing it do nothing, and it never counts as visible.

#include "maxscript/value.h"

// The MAXScript primitive "OpenTorvanesManager": takes no arguments (any argument raises the
// argument-count error) and answers ok.
maxscript::Value OpenTorvanesManager(const maxscript::Args& args);

// Fills the window's table of references again when the window exists and is visible.
void RefreshIfVisible();

// Whether the manager window exists and is visible.
bool IsManagerWindowVisible();
// Closes the manager window as its own close does; nothing when there is no window.
void CloseManagerWindow();
