#pragma once
// Scripted user actions delivered to headless dialogs (message boxes' big brothers and the
// open-file dialog's hook).

#include "sdk/uirecorder.h"

namespace host::ui::detail {

// Delivers one action to the dialog's receiver, as the window system would report it.
// Raises RecorderError for an action on a hidden control or a missing combo item.
void DeliverAction(HWND dialog, const DialogAction& action);

// The dialog's controls whose state was set (or all of them), by id.
std::map<int, ControlState> CapturedControls(HWND dialog, bool all = false);

} // namespace host::ui::detail
