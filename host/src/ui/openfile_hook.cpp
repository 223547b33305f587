#include "dialog_actions.h"
#include "openfile.h"
#include "recorder.h"
#include "sdk/ui.h"
#include "windows.h"

#include <cwchar>

namespace host::ui::detail {

namespace {

constexpr int kFileList = 1120;
constexpr int kFileNameField = 1148;

// Copies text into a caller's buffer of `size` characters when it fits; answers the size
// needed with the null, as the dialog's text queries do.
LRESULT CopyOut(const std::wstring& text, WPARAM size, LPARAM buffer) {
    const auto needed = static_cast<LRESULT>(text.size() + 1);
    if (buffer && static_cast<LRESULT>(size) >= needed)
        std::wmemcpy(reinterpret_cast<wchar_t*>(buffer), text.c_str(), text.size() + 1);
    return needed;
}

std::wstring ControlText(HWND dialog, int id) {
    const Window* control = FindWindowEntry(GetDlgItem(dialog, id));
    return control ? control->title : L"";
}

} // namespace

HookedDialog::HookedDialog(std::size_t request, OPENFILENAMEW& ofn)
    : request_(request), ofn_(ofn), folder_(ofn.lpstrInitialDir ? ofn.lpstrInitialDir : L"") {
    window_ = AddWindowEntry({.title = ofn.lpstrTitle ? ofn.lpstrTitle : L"Open",
                              .parent = ofn.hwndOwner,
                              .isDialog = true,
                              .request = request,
                              .fixedControls = true});
    for (int id : {IDOK, IDCANCEL, kFileList, kFileNameField})
        AddDialogControl(window_, id);
    FindWindowEntry(window_)->receive = [this](UINT m, WPARAM w, LPARAM l) {
        return Receive(m, w, l);
    };
    hookDialog_ = AddWindowEntry(
        {.topLevel = false, .parent = window_, .isDialog = true, .request = request});
    FindWindowEntry(hookDialog_)->receive = [hook = ofn.lpfnHook,
                                             dialog = hookDialog_](UINT m, WPARAM w, LPARAM l) {
        return static_cast<LRESULT>(hook(dialog, m, w, l));
    };
    SendMessageW(hookDialog_, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&ofn_));
    Notify(CDN_INITDONE);
    DeliverAllPosted();
}

HookedDialog::~HookedDialog() {
    RemoveWindowEntry(hookDialog_);
    RemoveWindowEntry(window_);
}

std::optional<FileChoice> HookedDialog::Choose(const FileChoice& choice,
                                               const std::vector<DialogAction>& actions) {
    if (!choice.folder.empty()) folder_ = choice.folder;
    SetDlgItemTextW(window_, kFileNameField, FieldText(choice).c_str());
    for (const auto& action : actions) {
        if (cancelled_ || okPressed_) break;
        DeliverAction(hookDialog_, action);
        DeliverAllPosted();
    }
    if (cancelled_) return std::nullopt;
    return ChoiceFromField(folder_, ControlText(window_, kFileNameField));
}

void HookedDialog::FileOk() {
    Notify(CDN_FILEOK);
}

void HookedDialog::End() {
    SendMessageW(hookDialog_, WM_DESTROY, 0, 0);
    At(request_).controls = CapturedControls(hookDialog_);
}

LRESULT HookedDialog::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CDM_GETFOLDERPATH:
        return CopyOut(folder_, wParam, lParam);
    case CDM_GETSPEC:
        return CopyOut(ControlText(window_, kFileNameField), wParam, lParam);
    case CDM_GETFILEPATH:
        return CopyOut(JoinPath(folder_, ControlText(window_, kFileNameField)), wParam, lParam);
    case kSetFolderMessage:
        folder_ = reinterpret_cast<const wchar_t*>(lParam);
        return TRUE;
    case CDM_SETCONTROLTEXT:
        return SetDlgItemTextW(window_, static_cast<int>(wParam),
                               reinterpret_cast<const wchar_t*>(lParam));
    case WM_COMMAND:
        // A hook presses OK or Cancel by posting the command; the dialog then closes.
        if (LOWORD(wParam) == IDOK) okPressed_ = true;
        if (LOWORD(wParam) == IDCANCEL) cancelled_ = true;
        return 0;
    }
    return 0;
}

void HookedDialog::Notify(UINT code) {
    OFNOTIFYW notice{{window_, 0, code}, &ofn_, ofn_.lpstrFile};
    SendMessageW(hookDialog_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

void HookedDialog::DeliverAllPosted() {
    DeliverPosted(hookDialog_);
    DeliverPosted(window_);
}

} // namespace host::ui::detail
