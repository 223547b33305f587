#pragma once
// The helper's two dialogs: the duplicated-names warning (after a load that found node names
// used twice, and on request through the helper's ShowDupNames) and the About box.

#include "sdk/inode.h"
#include "sdk/winui.h"
#include "sdk/wstr.h"

class TorvanesHelper;

// After a load that found duplicated names among nodes: sounds the exclamation beep and shows
// the warning with its "Dont show this message again." box; a ticked box hides later warnings
// for good (the "HideDuplicatedNamesWarning" setting).
void WarnDuplicatedNames(TorvanesHelper* helper, const INodeTab& nodes);
INT_PTR DupNamesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Opens the About box modally over the host's main window; returns when it closes.
void ShowAboutBox();
INT_PTR AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The texts the About box shows, and the page its link opens (the user guide's address).
const wchar_t* AboutVersionText();
const wchar_t* AboutYearText();
WStr ProductWebPage();
