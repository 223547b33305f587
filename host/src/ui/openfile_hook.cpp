#include "dialog_actions.h"
#include "openfile.h"
#include "recorder.h"
#include "sdk/filedialogs.h"
#include "sdk/resources.h"
#include "sdk/ui.h"
#include "windows.h"

#include <algorithm>
#include <cwchar>

namespace host::ui::detail {

namespace {

// The standard controls' area when the template does not place it, and where the dialog opens.
constexpr LONG kStandardWidth = 600;
constexpr LONG kStandardHeight = 320;
constexpr POINT kDialogPlace{100, 100};

void Place(HWND control, LONG x, LONG y, LONG width, LONG height) {
    Window* w = FindWindowEntry(control);
    w->rect = {x, y, x + width, y + height};
}

// Moves a control by (dx, dy) and grows it by (dw, dh).
void Shift(HWND control, LONG dx, LONG dy, LONG dw, LONG dh) {
    RECT r = FindWindowEntry(control)->rect;
    SetWindowPos(control, nullptr, r.left + dx, r.top + dy, r.right - r.left + dw,
                 r.bottom - r.top + dh, SWP_NOZORDER);
}

const DialogTemplate* AppendedTemplate(const OPENFILENAMEW& ofn) {
    if (!(ofn.Flags & OFN_ENABLETEMPLATE) || !IS_INTRESOURCE(ofn.lpTemplateName)) return nullptr;
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(ofn.lpTemplateName));
    return FindDialogTemplate(ofn.hInstance, id);
}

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
    for (int id : {IDOK, IDCANCEL, kFileList, kFileNameField, kToolbar})
        AddDialogControl(window_, id);
    hookDialog_ = AddWindowEntry(
        {.topLevel = false, .parent = window_, .isDialog = true, .request = request});
    // The appended template, when the module has it, makes the hook's dialog: its controls are
    // fixed and the standard controls go where its control 1119 lies.
    RECT area{0, 0, kStandardWidth, kStandardHeight};
    RECT whole = area;
    if (const DialogTemplate* t = AppendedTemplate(ofn)) {
        BuildFromTemplate(hookDialog_, *t);
        const Window* hook = FindWindowEntry(hookDialog_);
        whole = hook->rect;
        if (auto found = hook->controls.find(kStandardControlsPlace); found != hook->controls.end())
            area = FindWindowEntry(found->second)->rect;
        whole.right = std::max(whole.right, area.right);
        whole.bottom = std::max(whole.bottom, area.bottom);
    }
    width_ = whole.right;
    height_ = whole.bottom;
    Place(window_, kDialogPlace.x, kDialogPlace.y, width_, height_);
    Place(hookDialog_, 0, 0, width_, height_);
    Layout(area);
    FindWindowEntry(window_)->receive = [this](UINT m, WPARAM w, LPARAM l) {
        return Receive(m, w, l);
    };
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
    At(request_).standardControls = CapturedControls(window_, true);
}

// The standard controls inside their area: the places bar on the left (80 pixels), the toolbar
// at the top right, the file list, then the file-name field with OK and Cancel at the bottom.
void HookedDialog::Layout(const RECT& area) {
    const LONG x = area.left;
    const LONG y = area.top;
    const LONG w = area.right - area.left;
    const LONG h = area.bottom - area.top;
    const auto control = [this](int id) { return FindWindowEntry(window_)->controls.at(id); };
    Place(control(kToolbar), x + w - 200, y + 8, 192, 24);
    Place(control(kFileList), x + 88, y + 40, w - 96, h - 112);
    Place(control(kFileNameField), x + 176, y + h - 64, w - 300, 24);
    Place(control(IDOK), x + w - 88, y + h - 64, 80, 24);
    Place(control(IDCANCEL), x + w - 88, y + h - 32, 80, 24);
}

// The user resized the dialog: OK, Cancel and the toolbar keep their distance from the right
// and bottom edges, the file list and the name field stretch, the hook's dialog fills the
// window again (and hears WM_SIZE).
void HookedDialog::Resized(LONG width, LONG height) {
    const LONG dw = width - width_;
    const LONG dh = height - height_;
    width_ = width;
    height_ = height;
    const auto control = [this](int id) { return FindWindowEntry(window_)->controls.at(id); };
    Shift(control(IDOK), dw, dh, 0, 0);
    Shift(control(IDCANCEL), dw, dh, 0, 0);
    Shift(control(kToolbar), dw, 0, 0, 0);
    Shift(control(kFileList), 0, 0, dw, dh);
    Shift(control(kFileNameField), 0, dh, dw, 0);
    SetWindowPos(hookDialog_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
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
    case WM_SIZE:
        Resized(LOWORD(static_cast<std::uintptr_t>(lParam)),
                HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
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

void ScaleFileOpenSaveDialogToolbar(HWND dialog) {
    using host::ui::detail::kToolbar;
    using host::ui::detail::Window;
    const Window* w = host::ui::detail::FindWindowEntry(dialog);
    if (!w) return;
    // The hook's dialog hands in itself; the toolbar belongs to the window around it.
    if (!w->controls.contains(kToolbar)) w = host::ui::detail::FindWindowEntry(w->parent);
    if (!w || !w->controls.contains(kToolbar)) return;
    Window* toolbar = host::ui::detail::FindWindowEntry(w->controls.at(kToolbar));
    if (toolbar->scaled) return;
    toolbar->scaled = true;
    const float scale = MaxSDK::GetUIScaleFactor();
    const RECT r = toolbar->rect;
    const auto scaled = [scale](LONG v) {
        return static_cast<LONG>(static_cast<float>(v) * scale);
    };
    // Grows to the left: the toolbar keeps its right edge.
    const LONG width = scaled(r.right - r.left);
    SetWindowPos(w->controls.at(kToolbar), nullptr, r.right - width, r.top, width,
                 scaled(r.bottom - r.top), SWP_NOZORDER);
}
