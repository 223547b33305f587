// The prompt line: the prompt stack, the temporary prompt over it, and the log of both.

#include <chrono>
#include <optional>
#include <vector>

#include "recorder.h"
#include "sdk/interface.h"
#include "sdk/timer.h"
#include "sdk/ui.h"
#include "src/events/nodeevents.h"

namespace host::ui::detail {
namespace {

struct TempPrompt {
    std::wstring text;
    std::chrono::nanoseconds until;
};

// The stack keeps the latest prompts: a caller that pushes without popping (a prompt shown
// after each load) does not grow it all day; past this depth the oldest goes.
constexpr std::size_t kPromptDepth = 64;

struct PromptLine {
    std::vector<std::wstring> stack;
    std::optional<TempPrompt> temp;
};

PromptLine& ThePromptLine() {
    static auto* line = new PromptLine();
    return *line;
}

// A temporary prompt whose time is over goes at the idle point (the host redraws its status
// line between user actions, not inside a call).
void ExpireTempPrompt() {
    auto& temp = ThePromptLine().temp;
    if (temp && ClockNow() >= temp->until) temp.reset();
}

const bool idleHookAdded = (host::detail::AddIdleHook(ExpireTempPrompt), true);

} // namespace

void ResetPromptLine() {
    ThePromptLine() = {};
}

} // namespace host::ui::detail

using host::ui::RequestKind;
using host::ui::detail::Record;
using host::ui::detail::ThePromptLine;

void PushPrompt(const wchar_t* text) {
    auto& stack = ThePromptLine().stack;
    if (stack.size() >= host::ui::detail::kPromptDepth) stack.erase(stack.begin());
    stack.push_back(text ? text : L"");
    Record({.kind = RequestKind::Prompt, .text = ThePromptLine().stack.back()});
}

void PopPrompt() {
    auto& stack = ThePromptLine().stack;
    if (!stack.empty()) stack.pop_back();
}

void ReplacePrompt(const wchar_t* text) {
    auto& stack = ThePromptLine().stack;
    if (stack.empty()) return PushPrompt(text);
    stack.back() = text ? text : L"";
    Record({.kind = RequestKind::Prompt, .text = stack.back()});
}

void DisplayTempPrompt(const wchar_t* text, int milliseconds) {
    const std::wstring shown = text ? text : L"";
    ThePromptLine().temp = host::ui::detail::TempPrompt{
        shown, host::ClockNow() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds)};
    Record({.kind = RequestKind::TempPrompt,
            .style = static_cast<std::uint32_t>(milliseconds),
            .text = shown});
}

void RemoveTempPrompt() {
    ThePromptLine().temp.reset();
}

namespace host::test {
std::wstring PromptLine() {
    const auto& line = ThePromptLine();
    if (line.temp) return line.temp->text;
    return line.stack.empty() ? std::wstring() : line.stack.back();
}
} // namespace host::test

void Interface::PushPrompt(const wchar_t* text) {
    ::PushPrompt(text);
}
void Interface::PopPrompt() {
    ::PopPrompt();
}
void Interface::ReplacePrompt(const wchar_t* text) {
    ::ReplacePrompt(text);
}
void Interface::DisplayTempPrompt(const wchar_t* text, int milliseconds) {
    ::DisplayTempPrompt(text, milliseconds);
}
void Interface::RemoveTempPrompt() {
    ::RemoveTempPrompt();
}
