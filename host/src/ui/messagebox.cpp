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

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    using namespace host::ui;
    const std::size_t index = detail::Record({.kind = RequestKind::MessageBox,
                                              .owner = owner,
                                              .style = style,
                                              .caption = caption ? caption : L"Error",
                                              .text = text ? text : L""});
    const std::vector<int> buttons = ButtonsOf(style);
    int answer = 0;
    if (auto scripted = detail::TakeMessageBoxAnswer()) {
        answer = *scripted;
        if (!Has(buttons, answer))
            throw RecorderError("scripted answer " + std::to_string(answer) +
                                " is not a button of " + host::ToUtf8(Describe(detail::At(index))));
    } else {
        detail::NoteUnanswered(index);
        const int configured = detail::DefaultMessageBoxAnswer();
        answer = Has(buttons, configured) ? configured : DefaultButton(style, buttons);
    }
    detail::At(index).result = answer;
    detail::Finish(index);
    return answer;
}

BOOL MessageBeep(UINT type) {
    host::ui::detail::Record({.kind = host::ui::RequestKind::Beep, .style = type});
    return TRUE;
}
