// Modal dialogs without a screen: the dialog procedure gets WM_INITDIALOG, then the scripted
// user actions one by one until it calls EndDialog.

#include "dialog_actions.h"
#include "recorder.h"
#include "sdk/ui.h"
#include "windows.h"

#include <optional>

namespace host::ui::detail {

namespace {

// Removes the dialog window however the run ends (a procedure may throw).
struct DialogWindow {
    HWND handle;
    ~DialogWindow() { RemoveWindowEntry(handle); }
};

bool Ended(HWND dialog) {
    const Window* w = FindWindowEntry(dialog);
    return !w || w->ended;
}

// The scripted actions of one dialog, then the defaults once they run out.
class ActionSource {
public:
    ActionSource(std::size_t request, int templateId) : request_(request), template_(templateId) {}

    std::optional<DialogAction> Next() {
        if (!taken_) {
            taken_ = true;
            if (auto answer = TakeDialogAnswer(template_)) actions_ = std::move(answer->actions);
        }
        if (next_ < actions_.size()) return actions_[next_++];
        if (!defaulted_) {
            defaulted_ = true;
            NoteUnanswered(request_);
            actions_ = DefaultDialogActions();
            next_ = 0;
            if (next_ < actions_.size()) return actions_[next_++];
        }
        return std::nullopt;
    }

private:
    std::size_t request_;
    int template_;
    bool taken_ = false;
    bool defaulted_ = false;
    std::vector<DialogAction> actions_;
    std::size_t next_ = 0;
};

void Refuse(const char* what, int control) {
    throw RecorderError(std::string("scripted dialog action on hidden control: ") + what + " " +
                        std::to_string(control));
}

HWND VisibleControl(HWND dialog, int id, const char* what) {
    HWND control = DialogControl(dialog, id);
    if (!control || !FindWindowEntry(control)->visible) Refuse(what, id);
    return control;
}

void Capture(HWND dialog, std::size_t index) {
    if (const Window* w = FindWindowEntry(dialog)) {
        At(index).caption = w->title;
        At(index).controls = CapturedControls(dialog);
    }
}

// Where a dialog opens before it centres itself; its size comes from its template.
constexpr RECT kDialogRect{100, 100, 740, 580};

INT_PTR RunDialog(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc, LPARAM param) {
    const std::size_t index =
        Record({.kind = RequestKind::Dialog, .owner = owner, .templateId = templateId});
    if (!proc) {
        At(index).result = -1;
        Finish(index);
        return -1;
    }
    DialogWindow window{
        AddWindowEntry({.parent = owner, .rect = kDialogRect, .isDialog = true, .request = index})};
    HWND dialog = window.handle;
    // A module that has the template gets the dialog it describes; without one the controls
    // come into being as the procedure addresses them.
    if (const DialogTemplate* t = FindDialogTemplate(instance, static_cast<UINT>(templateId)))
        BuildFromTemplate(dialog, *t);
    FindWindowEntry(dialog)->receive = [proc, dialog](UINT m, WPARAM w, LPARAM l) {
        return proc(dialog, m, w, l);
    };
    At(index).result = -1;
    proc(dialog, WM_INITDIALOG, 0, param);
    Capture(dialog, index);

    ActionSource actions(index, templateId);
    while (true) {
        DeliverPosted(dialog);
        if (Ended(dialog)) break;
        const auto action = actions.Next();
        if (!action) break; // stuck: neither the script nor the defaults closed it
        DeliverAction(dialog, *action);
        Capture(dialog, index);
    }
    const Window* w = FindWindowEntry(dialog);
    const INT_PTR result = w->ended ? w->endResult : -1;
    proc(dialog, WM_DESTROY, 0, 0);
    At(index).result = result;
    Finish(index);
    return result;
}

} // namespace

void DeliverAction(HWND dialog, const DialogAction& action) {
    using Type = DialogAction::Type;
    const auto command = [&](int id, WORD code, HWND control) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code),
                     reinterpret_cast<LPARAM>(control));
    };
    switch (action.type) {
    case Type::Command:
        command(action.control, BN_CLICKED, VisibleControl(dialog, action.control, "command"));
        break;
    case Type::Check:
    case Type::Uncheck: {
        HWND control = VisibleControl(dialog, action.control, "check");
        Window* box = FindWindowEntry(control);
        box->checked = action.type == Type::Check;
        box->touched = true;
        command(action.control, BN_CLICKED, control);
        break;
    }
    case Type::Select: {
        HWND control = VisibleControl(dialog, action.control, "select");
        Window* combo = FindWindowEntry(control);
        if (action.item < 0 || static_cast<std::size_t>(action.item) >= combo->items.size())
            throw RecorderError("scripted selection of missing item " +
                                std::to_string(action.item) + " of combo box " +
                                std::to_string(action.control));
        combo->selection = action.item;
        command(action.control, CBN_SELCHANGE, control);
        break;
    }
    case Type::Close:
        // As the default dialog handling does: an unhandled close becomes Cancel.
        if (!SendMessageW(dialog, WM_CLOSE, 0, 0) && !Ended(dialog))
            command(IDCANCEL, BN_CLICKED, DialogControl(dialog, IDCANCEL));
        break;
    case Type::Resize: {
        HWND top = dialog;
        for (const Window* w = FindWindowEntry(top); w && !w->topLevel; w = FindWindowEntry(top))
            top = w->parent;
        SetWindowPos(top, nullptr, 0, 0, action.width, action.height, SWP_NOMOVE | SWP_NOZORDER);
        break;
    }
    case Type::Click: {
        NMHDR header{VisibleControl(dialog, action.control, "click"),
                     static_cast<UINT_PTR>(action.control), NM_CLICK};
        SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(action.control),
                     reinterpret_cast<LPARAM>(&header));
        break;
    }
    }
}

std::map<int, ControlState> CapturedControls(HWND dialog, bool all) {
    std::map<int, ControlState> out;
    const Window* w = FindWindowEntry(dialog);
    if (!w) return out;
    for (const auto& [id, handle] : w->controls) {
        const Window* c = FindWindowEntry(handle);
        if (c->touched || all)
            out[id] = {c->title, c->visible, c->checked, c->items, c->selection, c->rect};
    }
    return out;
}

} // namespace host::ui::detail

using host::ui::detail::DialogControl;
using host::ui::detail::FindWindowEntry;
using host::ui::detail::Window;

INT_PTR DialogBoxParamW(HINSTANCE instance, int templateId, HWND owner, DLGPROC proc,
                        LPARAM param) {
    return host::ui::detail::RunDialog(instance, templateId, owner, proc, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, const wchar_t* templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
    // Only numbered templates exist in the stand-in's resources.
    const int id = IS_INTRESOURCE(templateName)
                       ? static_cast<int>(reinterpret_cast<std::uintptr_t>(templateName))
                       : 0;
    return DialogBoxParamW(instance, id, owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = FindWindowEntry(dialog);
    if (!w || !w->isDialog || w->ended) return FALSE;
    w->ended = true;
    w->endResult = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    return DialogControl(dialog, id);
}

int GetDlgCtrlID(HWND control) {
    const Window* w = FindWindowEntry(control);
    return w ? w->controlId : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, const wchar_t* text) {
    return SetWindowTextW(DialogControl(dialog, id), text);
}

UINT GetDlgItemTextW(HWND dialog, int id, wchar_t* buffer, int size) {
    return static_cast<UINT>(GetWindowTextW(DialogControl(dialog, id), buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    Window* control = FindWindowEntry(DialogControl(dialog, id));
    if (!control) return FALSE;
    control->checked = check == BST_CHECKED;
    control->touched = true;
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    const Window* control = FindWindowEntry(DialogControl(dialog, id));
    return control && control->checked ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CenterWindow(HWND window, HWND parent) {
    const Window* w = FindWindowEntry(window);
    if (!w) return FALSE;
    RECT over{};
    if (!GetWindowRect(parent, &over)) GetWindowRect(GetMAXHWnd(), &over);
    const LONG width = w->rect.right - w->rect.left;
    const LONG height = w->rect.bottom - w->rect.top;
    POINT place{over.left + (over.right - over.left - width) / 2,
                over.top + (over.bottom - over.top - height) / 2};
    // A child window is placed in its parent's client area.
    if (!w->topLevel) ScreenToClient(w->parent, &place);
    if (w->isDialog) host::ui::detail::At(w->request).centred = true;
    return SetWindowPos(window, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
