#pragma once
// The stand-in's window registry: the main window, windows tests add, running dialogs and
// their controls. Handles are numbers disguised as pointers and never dereferenced.

#include "sdk/resources.h"
#include "sdk/winui.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host::ui::detail {

enum class WindowOwner { Host, OtherThread, OtherProcess };

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct Window {
    std::wstring title; // a control's text
    bool visible = true;
    bool topLevel = true;
    WindowOwner owner = WindowOwner::Host;
    HWND parent = nullptr; // a dialog's owner, a control's dialog
    int controlId = 0;
    RECT rect{};       // in the parent's client area; on the screen for a top-level window
    std::wstring kind; // a template control's kind ("BUTTON", "COMBOBOX", ...)
    bool checked = false;
    bool scaled = false;  // a file dialog's toolbar that took the UI scale factor
    bool touched = false; // a control whose text, visibility, check state or place was set
    std::vector<std::wstring> items; // combo boxes
    int selection = -1;

    // What SendMessageW delivers to (a dialog's procedure); posted messages wait here.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> receive;
    std::deque<Message> posted;

    // Running modal dialogs.
    bool isDialog = false;
    bool ended = false;
    INT_PTR endResult = 0;
    std::size_t request = 0; // its entry in the recorder's log
    std::map<int, HWND> controls;
    bool fixedControls = false; // GetDlgItem finds only the controls made with the dialog
};

// Answers the new window's handle.
HWND AddWindowEntry(Window window);
// Null for an unknown or destroyed handle. Valid until that window is removed.
Window* FindWindowEntry(HWND handle);
// Removes the window and the controls it holds.
void RemoveWindowEntry(HWND handle);
// The control `id` of a dialog, created on first use; null when `dialog` is not a dialog or
// has fixed controls without that one.
HWND DialogControl(HWND dialog, int id);
// Adds a control to a dialog (of fixed controls).
HWND AddDialogControl(HWND dialog, int id);
// Delivers the messages posted to a window, oldest first, through its receiver.
void DeliverPosted(HWND window);

// Pixels per dialog unit of the stand-in's dialog templates.
constexpr int kPixelsPerDialogUnit = 2;
// Makes a dialog of fixed controls from a template: caption, size and every control with an id,
// each with its text, kind and rectangle.
void BuildFromTemplate(HWND dialog, const DialogTemplate& dialogTemplate);
// The screen position of a window's client-area origin.
POINT ScreenOrigin(HWND window);

} // namespace host::ui::detail
