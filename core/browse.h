#pragma once
// The open-file dialog through which the user picks scene files, with the folder history and
// the "+" button that counts the file name up.

#include "core/stringtab.h"
#include "sdk/winui.h"
#include "sdk/wstr.h"

// Characters of the dialog's result buffer: room for a long multiple selection.
constexpr int kBrowseBufferSize = 32768;

// Shows the dialog in the folder fileName. Without files, fileName receives the chosen file's
// full path; with files, the folder (or the full path of a single file) and then each chosen
// name are appended to files as new strings and fileName stays. Answers 1 when files were
// chosen, 0 when the dialog was cancelled or failed (a failure is shown in the error dialog).
int BrowseForMaxFiles(WStr& fileName, const WStr& title, WStrTab* files = nullptr);
// The hook of the dialog's appended template (template 115).
UINT_PTR BrowseHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The name the "+" button proposes: the trailing two digits before the extension counted up
// ("scene07.max" -> "scene08.max", "scene99.max" -> "scene100.max"), or "01" appended when the
// name has no two trailing digits or is two characters or shorter.
WStr NextFileName(const WStr& name);
