#pragma once
// The headless user interface: every modal request (message box, dialog, open-file dialog) is
// recorded and answered from a scripted queue of its kind; beeps, prompts, cursors, shell calls
// and window destruction are recorded too. A request with no scripted answer takes the default
// answer of its kind, or fails when the test asks for that. The Qt bridge (host_qt) records its
// modal and outside calls here as well (Qt message boxes, file dialogs, context menus, process
// starts, addresses opened, files revealed), so this library stays free of Qt.

#include "sdk/winui.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::ui {

enum class RequestKind {
    MessageBox,
    Dialog,
    OpenFile,
    Beep,
    Prompt,     // PushPrompt
    TempPrompt, // DisplayTempPrompt
    Cursor,
    ShellExecute,
    DestroyWindow,
    SaveFile,         // a Qt save-file dialog
    Menu,             // a Qt context menu run modally
    StartProcess,     // a detached process start (nothing starts)
    OpenUrl,          // an address opened in the desktop's browser (nothing opens)
    RevealFile,       // a file shown in the desktop's file manager (nothing starts)
    UnexpectedWindow, // a modal Qt dialog or popup that opened outside the seams: rejected
};

// One entry of a recorded menu: a command, a separator or a submenu (entries not empty).
struct MenuEntry {
    std::wstring text;
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    std::vector<MenuEntry> entries;
    bool operator==(const MenuEntry&) const = default;
};

// A dialog control whose text, visibility, check state, list or place was set, as the dialog
// closed.
struct ControlState {
    std::wstring text;
    bool visible = true;
    bool checked = false;
    std::vector<std::wstring> items; // a combo box's list
    int selection = -1;              // a combo box's selected item
    RECT rect{};                     // in the dialog's client area, in pixels
    bool operator==(const ControlState&) const = default;
};

// One recorded request. Fields a kind does not use stay empty.
struct Request {
    RequestKind kind = RequestKind::MessageBox;
    HWND owner = nullptr;
    int templateId = 0;      // dialog template; the open-file dialog's appended template
    std::uint32_t style = 0; // message-box style, beep type, open-file flags, shell show
                             // command, temporary prompt duration in ms
    std::wstring caption;    // message-box caption, dialog caption, open-file title
    std::wstring text;       // message-box text, prompt, cursor name, shell file, window title,
                             // open-file result (the chosen paths, one per line)
    std::wstring verb;       // shell verb
    std::wstring parameters; // shell parameters; open-file filter ("name|pattern|...")
    std::wstring folder;     // shell directory; open-file initial folder
    std::map<int, ControlState> controls; // dialog controls by id; for the open-file dialog the
                                          // controls of its hook's template
    std::map<int, ControlState> standardControls; // the open-file dialog's own controls (all)
    bool centred = false;                         // dialog centred on its owner
    bool defaulted = false;   // nothing scripted answered it: it took its kind's default
    std::intptr_t result = 0; // what the caller received
    std::uint32_t error = 0;  // open-file failure code (CommDlgExtendedError)
    // Qt requests: the title of the parent window, a process's arguments and the menu shown.
    bool fromQt = false;
    std::wstring ownerTitle;
    std::vector<std::wstring> arguments;
    std::vector<MenuEntry> menu;
};

// One user action in a headless dialog, replayed after WM_INITDIALOG until the dialog ends.
struct DialogAction {
    enum class Type {
        Command, // WM_COMMAND from button `control` (BN_CLICKED)
        Check,   // tick check box `control`, then its WM_COMMAND
        Uncheck, // clear check box `control`, then its WM_COMMAND
        Close,   // WM_CLOSE (the title-bar close button)
        Click,   // WM_NOTIFY NM_CLICK from link control `control`
        Select,  // select item `item` of combo box `control`, then its CBN_SELCHANGE
        Resize,  // the user drags the dialog's top-level window to `width` x `height` pixels
    };
    Type type = Type::Command;
    int control = 0;
    int item = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DialogAction&) const = default;
};

struct DialogAnswer {
    int templateId = 0; // 0 answers any dialog
    std::vector<DialogAction> actions;
};

struct OpenFileAnswer {
    enum class Type { Cancel, Files, Failure };
    Type type = Type::Cancel;
    std::wstring folder;             // empty: names[0] is a full path
    std::vector<std::wstring> names; // file names inside folder
    std::uint32_t error = 0;         // Failure: the code CommDlgExtendedError reports
    // Files: actions in the hook's dialog (its appended template) before OK; the file name
    // field holds the chosen names meanwhile, and the hook may change it or the folder.
    std::vector<DialogAction> hookActions;

    static OpenFileAnswer Cancel() { return {}; }
    static OpenFileAnswer Path(std::wstring path) {
        return {.type = Type::Files, .names = {std::move(path)}};
    }
    static OpenFileAnswer Files(std::wstring folder, std::vector<std::wstring> names) {
        return {.type = Type::Files, .folder = std::move(folder), .names = std::move(names)};
    }
    static OpenFileAnswer Failure(std::uint32_t code) {
        return {.type = Type::Failure, .error = code};
    }
};

// Raised for a request that must not take a default (see SetFailWhenUnanswered) and for an
// answer that does not fit its request (a button the box lacks, several files for a
// single-selection dialog, an action on a hidden control).
class RecorderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Receives the description of every finished modal request (Describe); none by default.
void SetPrinter(std::function<void(const std::wstring&)> printer);

// A readable description of a request: kind, caption, texts, result.
std::wstring Describe(const Request& request);

// Queues the answers of an answers file, one answer per line ('#' starts a comment):
//   messagebox <button>                  button: a number or ok|cancel|yes|no|abort|retry|
//                                        ignore|tryagain|continue
//   dialog <template|*> <action>...      actions: command <id> | check <id> | uncheck <id> |
//                                        close | click <id> | select <id> <item> |
//                                        resize <width> <height>
//   openfile <path> [hook <action>...]   one file chosen; the actions happen in the hook's
//                                        dialog before OK
//   openfile-multi <folder> <name>... [hook <action>...]
//                                        several files chosen in one folder
//   openfile cancel                      the dialog is cancelled
//   openfile-error <code>                the dialog fails with this code
//   savefile <path> | savefile cancel    a Qt save-file dialog's answer
//   menu <entry path> | menu none        a context menu's choice: the entry texts from the top
//                                        down separated by "/" ("&File/&Open"), or no choice
//   unanswered default|fail              what a request without an answer does
// Words are separated by blanks; a word holding blanks is written in double quotes, and ""
// inside quotes stands for one quote. Numbers may be decimal or 0x hexadecimal.
// Raises RecorderError naming the line when a line is malformed or the file cannot be read;
// nothing of a malformed file is queued.
void LoadAnswers(const std::string& path);
// The same for text already in memory; `origin` names it in error messages.
void LoadAnswersText(const std::wstring& text, const std::string& origin);

// ---- The Qt bridge's requests -------------------------------------------------------------
// A Qt message box: recorded with its caption, text, style (MB_ICONQUESTION or
// MB_ICONWARNING with MB_YESNO, plus MB_DEFBUTTON2 for a default No) and the title of its
// parent window, answered from the message-box queue. Answers the button.
int AskQtMessageBox(const std::wstring& ownerTitle, const std::wstring& caption,
                    const std::wstring& text, std::uint32_t style);
// A Qt open-file (kind OpenFile, from the open-file queue) or save-file dialog (kind SaveFile,
// from the save-file queue) with its caption, starting file or folder and Qt filter text.
// Answers the chosen path, or an empty text when cancelled.
std::wstring AskQtFileName(RequestKind kind, const std::wstring& ownerTitle,
                           const std::wstring& caption, const std::wstring& start,
                           const std::wstring& filter);
// A context menu: answers the path of the chosen entry ("&File/&Open"), or an empty text for no
// choice. Choosing an entry the menu lacks, a disabled one, a separator or a submenu raises
// RecorderError.
std::wstring AskQtMenu(const std::wstring& ownerTitle, std::vector<MenuEntry> menu);
// Calls that start or open something outside the host: recorded and printed, nothing happens;
// they answer success. StartProcess: the program in `text`, its arguments and working folder;
// OpenUrl: the address in `text`; RevealFile: the path in `text` and as the one argument.
void NoteQtCall(RequestKind kind, const std::wstring& text,
                const std::vector<std::wstring>& arguments = {}, const std::wstring& folder = {});
// A modal Qt window that opened outside the seams, with its class name and title: recorded as
// unanswered and printed; it never raises (the caller is inside Qt's event handling).
void NoteUnexpectedWindow(const std::wstring& className, const std::wstring& title);

} // namespace host::ui

namespace host::test {

// Scripted answers, taken first in, first out per kind; a dialog takes the first queued answer
// for its template (or for any template).
void QueueMessageBoxAnswer(int button);
void QueueDialogAnswer(int templateId, std::vector<ui::DialogAction> actions);
void QueueOpenFileAnswer(ui::OpenFileAnswer answer);
// A Qt save-file dialog's answer: a path, or an empty text to cancel.
void QueueSaveFileAnswer(std::wstring path);
// A context menu's choice: an entry path ("&File/&Open"), or an empty text for none.
void QueueMenuAnswer(std::wstring path);

// Defaults for requests the queue does not answer. Message boxes: 0 takes the box's default
// button. Dialogs: an empty list presses OK, then closes the window. Open-file: cancel. Qt
// save-file dialogs cancel and menus choose nothing; both without a default of their own.
void SetDefaultMessageBoxAnswer(int button);
void SetDefaultDialogActions(std::vector<ui::DialogAction> actions);
void SetDefaultOpenFileAnswer(ui::OpenFileAnswer answer);

// When on, a request the queue does not answer raises ui::RecorderError after it is recorded.
void SetFailWhenUnanswered(bool fail);
// Requests that took a default answer since the last clear.
int UnansweredCount();
// Queued answers not taken yet, all kinds together.
int PendingAnswerCount();

// The requests since the last clear, oldest first: the latest ones only, at least the last 512
// (a long session drops the older ones as new ones come).
const std::vector<ui::Request>& UiLog();
std::vector<ui::Request> UiRequests(ui::RequestKind kind);

// Forgets the log, the queues, the defaults, the added windows, the active window, the UI scale
// factor and colours; the printer stays.
void ClearUi();

// Top-level windows of the host's process for FindWindowW. A foreign window belongs to another
// thread: DestroyWindow fails on it and leaves it in place.
HWND AddWindow(const std::wstring& title, bool foreign = false);
// A window of another process: found by title, never destroyed, reports another process id.
HWND AddOtherProcessWindow(const std::wstring& title);
// Live top-level windows with exactly this title.
int CountWindows(const std::wstring& title);
// Makes a window with this title the active one (GetActiveWindow); empty makes the main window
// active again.
void SetActiveWindowTitle(const std::wstring& title);

// What the prompt line shows now ("" when nothing) and the name of the current cursor ("wait",
// "arrow", "none" before any SetCursor).
std::wstring PromptLine();
std::wstring CurrentCursor();

void SetUIScaleFactor(float factor);
void SetUIColor(int which, float r, float g, float b);

} // namespace host::test
