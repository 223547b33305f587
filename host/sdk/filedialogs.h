#pragma once
// The host's helpers for its file dialogs: the filter list of an open-file dialog and the
// scaling of the dialog's toolbar for the user-interface scale.

#include "sdk/winui.h"

#include <string>
#include <vector>

// Names and patterns of a file dialog's filter, appended in pairs: Append(L"Scenes (*.max)"),
// then Append(L"*.max").
class FilterList {
public:
    void Append(const wchar_t* text);
    int Count() const { return static_cast<int>(texts_.size()); }
    // The texts one after the other, each ended by a null, with one more null after the last:
    // the form OPENFILENAMEW::lpstrFilter takes. Valid until the next Append.
    operator const wchar_t*();

private:
    std::vector<std::wstring> texts_;
    std::wstring joined_;
};

// Scales the toolbar of an open-file dialog (the dialog's window, or the hook's dialog inside
// it) by the UI scale factor; a toolbar is scaled once, later calls leave it.
void ScaleFileOpenSaveDialogToolbar(HWND dialog);
