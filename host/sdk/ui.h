#pragma once
// The host's Win32-style user-interface calls, answered by the headless recorder
// (uirecorder.h): message boxes and dialogs are recorded and answered from a script, windows
// live in a registry, and prompts, cursors and shell calls are only recorded.

#include "sdk/point.h"
#include "sdk/winui.h"

// Message boxes and beeps. Answers one of the box's buttons (IDOK, IDYES, ...).
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
BOOL MessageBeep(UINT type);

// Modal dialogs, run headless: WM_INITDIALOG, then the scripted actions until EndDialog.
// Answers the EndDialog result, or -1 when the dialog cannot run or never ends.
INT_PTR DialogBoxParamW(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, const wchar_t* templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextW(HWND dialog, int id, const wchar_t* text);
UINT GetDlgItemTextW(HWND dialog, int id, wchar_t* buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// The host's helper that centres a dialog over its parent.
BOOL CenterWindow(HWND window, HWND parent);

// Messages. A headless dialog receives sent messages in its procedure at once; posted ones
// after the current action. The open-file dialog answers its CDM_ queries (commdlg.h).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Windows.
BOOL SetWindowTextW(HWND window, const wchar_t* text);
int GetWindowTextW(HWND window, wchar_t* buffer, int size);
int GetWindowTextLengthW(HWND window);
BOOL ShowWindow(HWND window, int command); // answers whether it was visible before
BOOL IsWindowVisible(HWND window);
BOOL IsWindow(HWND window);
// Top-level windows by exact title, topmost first; a class name is not supported and finds
// nothing.
HWND FindWindowW(const wchar_t* className, const wchar_t* title);
// The same walk going on below childAfter (null: from the top). parent must be null (the
// desktop): the stand-in searches top-level windows only.
HWND FindWindowExW(HWND parent, HWND childAfter, const wchar_t* className, const wchar_t* title);
BOOL DestroyWindow(HWND window);
HWND GetActiveWindow();
HWND GetParent(HWND window);
// Answers the thread that owns the window and stores its process in *processId.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
// The host's own process, as GetWindowThreadProcessId reports it.
DWORD GetCurrentProcessId();
// The host's main window.
HWND GetMAXHWnd();

// Geometry. Windows have no frame: the client area is the whole window. A dialog made from a
// template takes the template's sizes at 2 pixels per dialog unit.
// The window's rectangle on the screen.
BOOL GetWindowRect(HWND window, RECT* rect);
// (0, 0, width, height).
BOOL GetClientRect(HWND window, RECT* rect);
// Converts a point between the screen and a window's client area.
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// Converts points from one window's client area to another's (null: the screen); answers the
// horizontal offset in the low word and the vertical one in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Moves and sizes a window (x, y in its parent's client area, the screen for a top-level window);
// a change of size sends WM_SIZE to a window that receives messages. insertAfter is ignored
// (the stand-in keeps no z-order among child windows).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// Prompt line: a stack of prompts, the top one shown, and over it a temporary prompt that
// shows until it is replaced or removed, or the host reaches its idle point after its time.
void PushPrompt(const wchar_t* text);
void PopPrompt();
void ReplacePrompt(const wchar_t* text); // the top prompt (pushes onto an empty stack)
void DisplayTempPrompt(const wchar_t* text, int milliseconds);
void RemoveTempPrompt();

// Cursors.
HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name);
inline HCURSOR LoadCursor(HINSTANCE instance, const wchar_t* name) {
    return LoadCursorW(instance, name);
}
HCURSOR SetCursor(HCURSOR cursor); // answers the previous cursor

// Recorded with its arguments; never starts anything. Answers a value above 32 (success).
HINSTANCE ShellExecuteW(HWND owner, const wchar_t* verb, const wchar_t* file,
                        const wchar_t* parameters, const wchar_t* directory, int show);

// A colour of the host's user interface as red, green and blue (x, y, z) in 0..1.
Point3 GetUIColor(int which);

namespace MaxSDK {
// The factor by which the host scales user-interface sizes; 1 unless a test sets it.
float GetUIScaleFactor(int monitor = -1);
} // namespace MaxSDK
