#pragma once
// The manager window's entry points: the MAXScript primitive that opens it, the refresh that the
// rest of the plug-in and the host's notifications ask for, and what the static script interface
// asks of the window.

#include "maxscript/value.h"

class TorvanesQtManager;
struct NotifyInfo;

// The one manager window: null until the first OpenTorvanesManager; then kept (closing only
// hides it). The host's main window owns it and deletes it at the end of the host.
extern TorvanesQtManager* ManagerWindow;

// The MAXScript primitive "OpenTorvanesManager": takes no arguments (any argument raises the
// argument-count error). Creates the window on first use, stores the geometry of a window that
// is already visible, shows, raises and activates it, fills its table and answers ok.
maxscript::Value OpenTorvanesManager(const maxscript::Args& args);

// Fills the window's table of references again when the window exists and is visible; while an
// operation runs, once when it ends (a reload of many references asks at every merge). A host
// notification callback (registered while the window is shown); the plug-in calls it directly
// without arguments.
void RefreshIfVisible(void* param = nullptr, NotifyInfo* info = nullptr);
// The host's node-renamed notification: refreshes the visible window when the renamed node is a
// reference helper (the table shows helpers by name); other renames change nothing shown.
void RefreshOnHelperRenamed(void* param, NotifyInfo* info);
// The host's shut-down notification: stores the window's geometry (a minimized one keeps what
// was stored before).
void SaveGeometryOnNotify(void* param, NotifyInfo* info);

// Whether the manager window exists and is visible.
bool IsManagerWindowVisible();
// Closes the manager window as its own close does; nothing when there is no window.
void CloseManagerWindow();
