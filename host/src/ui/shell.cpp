// Cursors and shell calls: recorded with their arguments, nothing else happens.

#include "recorder.h"
#include "sdk/ui.h"

#include <cstdint>

namespace host::ui::detail {

namespace {

struct ShellState {
    HCURSOR cursor = nullptr;
};

ShellState& TheShellState() {
    static ShellState* state = new ShellState;
    return *state;
}

std::wstring CursorName(HCURSOR cursor) {
    const auto id = reinterpret_cast<std::uintptr_t>(cursor);
    if (id == reinterpret_cast<std::uintptr_t>(IDC_ARROW)) return L"arrow";
    if (id == reinterpret_cast<std::uintptr_t>(IDC_WAIT)) return L"wait";
    return cursor ? std::to_wstring(id) : L"none";
}

} // namespace

void ResetShell() {
    TheShellState() = {};
    ResetPromptLine();
}

} // namespace host::ui::detail

namespace host::test {
std::wstring CurrentCursor() {
    return host::ui::detail::CursorName(host::ui::detail::TheShellState().cursor);
}
} // namespace host::test

using host::ui::RequestKind;
using host::ui::detail::Record;
using host::ui::detail::TheShellState;

// Cursors are named by the resource number they were loaded from; only the system's own
// cursors (null instance) exist.
HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name) {
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    return reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = TheShellState().cursor;
    TheShellState().cursor = cursor;
    Record({.kind = RequestKind::Cursor, .text = host::ui::detail::CursorName(cursor)});
    return previous;
}

HINSTANCE ShellExecuteW(HWND owner, const wchar_t* verb, const wchar_t* file,
                        const wchar_t* parameters, const wchar_t* directory, int show) {
    Record({.kind = RequestKind::ShellExecute,
            .owner = owner,
            .style = static_cast<std::uint32_t>(show),
            .text = file ? file : L"",
            .verb = verb ? verb : L"",
            .parameters = parameters ? parameters : L"",
            .folder = directory ? directory : L""});
    return reinterpret_cast<HINSTANCE>(std::uintptr_t{42});
}
