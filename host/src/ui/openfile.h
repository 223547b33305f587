#pragma once
// The open-file dialog's window and its hook, run headless for one request.

#include "file_choice.h"
#include "sdk/commdlg.h"

#include <optional>

namespace host::ui::detail {

// Moves an open-file dialog to the folder in lParam (const wchar_t*): the history list's way
// of changing folder.
constexpr UINT kSetFolderMessage = WM_USER + 200;

// The open-file dialog's own controls besides OK and Cancel.
constexpr int kFileList = 1120;
constexpr int kFileNameField = 1148;
constexpr int kToolbar = 1184;
// The control of an appended template that marks where the standard controls go.
constexpr int kStandardControlsPlace = 1119;

class HookedDialog {
public:
    // Creates the dialog's window (OK, Cancel, file list, file-name field) and the hook's own
    // dialog inside it, then sends WM_INITDIALOG and CDN_INITDONE to the hook.
    HookedDialog(std::size_t request, OPENFILENAMEW& ofn);
    ~HookedDialog(); // removes the windows
    HookedDialog(const HookedDialog&) = delete;
    HookedDialog& operator=(const HookedDialog&) = delete;

    // The user moves to the chosen folder, types the names and performs the actions in the
    // hook's dialog. Answers what the field then holds, or nothing when the hook cancelled.
    std::optional<FileChoice> Choose(const FileChoice& choice,
                                     const std::vector<DialogAction>& actions);
    // The files are accepted (the result is in the buffer).
    void FileOk();
    // WM_DESTROY to the hook; its dialog's controls go into the request.
    void End();

private:
    void Layout(const RECT& area);
    void Resized(LONG width, LONG height);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    void Notify(UINT code);
    void DeliverAllPosted();

    std::size_t request_;
    OPENFILENAMEW& ofn_;
    HWND window_ = nullptr;
    HWND hookDialog_ = nullptr;
    std::wstring folder_;
    LONG width_ = 0;
    LONG height_ = 0;
    bool okPressed_ = false;
    bool cancelled_ = false;
};

} // namespace host::ui::detail
