#include "recorder.h"
#include "sdk/textconv.h"
#include "sdk/ui.h"

#include <algorithm>
#include <vector>

namespace {

// The buttons of a message box in the order they appear, by the low four bits of its style.
std::vector<int> ButtonsOf(UINT style) {
    switch (style & 0xF) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

// What pressing Enter gives: the button the style names as default (the first when it names
// one the box does not have).
int DefaultButton(UINT style, const std::vector<int>& buttons) {
    const auto which = static_cast<std::size_t>((style >> 8) & 0xF);
    return which < buttons.size() ? buttons[which] : buttons.front();
}

bool Has(const std::vector<int>& buttons, int button) {
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

} // namespace

namespace host::ui::detail {

int AnswerMessageBox(Request request) {
    const auto style = static_cast<UINT>(request.style);
    const std::size_t index = Record(std::move(request));
    const std::vector<int> buttons = ButtonsOf(style);
    int answer = 0;
    if (auto scripted = TakeMessageBoxAnswer()) {
        answer = *scripted;
        if (!Has(buttons, answer))
            throw RecorderError("scripted answer " + std::to_string(answer) +
                                " is not a button of " + host::ToUtf8(Describe(At(index))));
    } else {
        NoteUnanswered(index);
        const int configured = DefaultMessageBoxAnswer();
        answer = Has(buttons, configured) ? configured : DefaultButton(style, buttons);
    }
    At(index).result = answer;
    Finish(index);
    return answer;
}

} // namespace host::ui::detail

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    using namespace host::ui;
    return detail::AnswerMessageBox({.kind = RequestKind::MessageBox,
                                     .owner = owner,
                                     .style = style,
                                     .caption = caption ? caption : L"Error",
                                     .text = text ? text : L""});
}

BOOL MessageBeep(UINT type) {
    host::ui::detail::Record({.kind = host::ui::RequestKind::Beep, .style = type});
    return TRUE;
}
