#pragma once
// The folder history the host keeps for its file dialogs: one list of recent folders per
// title, stored for the process, shown in a combo box of a dialog's template.

#include "sdk/winui.h"

#include <string>
#include <vector>

class bmmHistoryList {
public:
    // Empties the list; its default folder becomes initialFolder (none for null).
    void Init(const wchar_t* initialFolder = nullptr);
    void SetTitle(const wchar_t* title);
    // Loads the folders stored under the title; a stored default folder fills a missing one.
    void LoadDefaults();
    // The default folder, "" when there is none.
    const wchar_t* DefaultPath() const { return default_.c_str(); }
    void SetDefaultPath(const wchar_t* folder);

    // The open-file dialog's window, the template dialog inside it and its history combo box.
    void SetDlgInfo(HWND dialog, HWND templateDialog, int comboId);
    // Fills the combo box with the folders, the newest selected.
    void LoadList();
    // Puts a folder first (moving it when already listed); empty text is ignored.
    void NewPath(const wchar_t* folder);
    // Stores the folders and the default under the title.
    void SaveList();
    // Moves the dialog to the folder selected in the combo box.
    void SetPath();

    int Count() const { return static_cast<int>(folders_.size()); }
    const wchar_t* Path(int i) const;
    // Whether the dialog shows its "+" (next file name) button.
    bool ShowPlusButton() const;

    static constexpr int kMaxFolders = 20;

private:
    std::wstring title_;
    std::wstring default_;
    std::vector<std::wstring> folders_;
    HWND dialog_ = nullptr;
    HWND templateDialog_ = nullptr;
    int comboId_ = 0;
};

namespace host::test {
// The folders stored under a title by SaveList, newest first.
std::vector<std::wstring> HistoryFolders(const std::wstring& title);
void SetHistoryPlusButton(bool show);
} // namespace host::test
