#include "recorder.h"

#include "sdk/textconv.h"

#include <algorithm>
#include <utility>

namespace host::ui::detail {

namespace {

// The log keeps the latest requests: once it holds kLogLimit, the older half goes.
constexpr std::size_t kLogLimit = 1024;

struct State {
    std::vector<Request> log;
    std::size_t firstIndex = 0; // the index Record gave log.front()
    std::deque<int> messageBoxAnswers;
    std::deque<DialogAnswer> dialogAnswers;
    std::deque<OpenFileAnswer> openFileAnswers;
    std::deque<std::wstring> saveFileAnswers;
    std::deque<std::wstring> menuAnswers;
    int defaultMessageBox = 0;
    std::vector<DialogAction> defaultDialogActions;
    OpenFileAnswer defaultOpenFile;
    bool failWhenUnanswered = false;
    int unanswered = 0;
    std::function<void(const std::wstring&)> printer;
};

// Never destroyed: plug-ins may show a message from their own static destructors.
State& TheState() {
    static State* state = new State;
    return *state;
}

// Requests the printer hears of: the modal ones and the calls that would leave the host.
bool IsPrinted(RequestKind kind) {
    switch (kind) {
    case RequestKind::MessageBox:
    case RequestKind::Dialog:
    case RequestKind::OpenFile:
    case RequestKind::SaveFile:
    case RequestKind::Menu:
    case RequestKind::StartProcess:
    case RequestKind::OpenUrl:
    case RequestKind::RevealFile:
    case RequestKind::UnexpectedWindow:
        return true;
    default:
        return false;
    }
}

template <class T> std::optional<T> TakeFront(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

} // namespace

std::size_t Record(Request request) {
    State& s = TheState();
    if (s.log.size() >= kLogLimit) {
        const std::size_t dropped = kLogLimit / 2;
        s.log.erase(s.log.begin(), s.log.begin() + static_cast<std::ptrdiff_t>(dropped));
        s.firstIndex += dropped;
    }
    s.log.push_back(std::move(request));
    return s.firstIndex + s.log.size() - 1;
}

Request& At(std::size_t index) {
    State& s = TheState();
    if (index < s.firstIndex) {
        // A request still open while hundreds of newer ones came and pushed it out of the log:
        // it finishes on a copy of its own.
        static Request* dropped = new Request;
        return *dropped;
    }
    return s.log.at(index - s.firstIndex);
}

std::optional<int> TakeMessageBoxAnswer() {
    auto& queue = TheState().messageBoxAnswers;
    if (queue.empty()) return std::nullopt;
    const int answer = queue.front();
    queue.pop_front();
    return answer;
}

std::optional<DialogAnswer> TakeDialogAnswer(int templateId) {
    auto& queue = TheState().dialogAnswers;
    const auto fits = [&](const DialogAnswer& a) {
        return a.templateId == 0 || a.templateId == templateId;
    };
    const auto found = std::find_if(queue.begin(), queue.end(), fits);
    if (found == queue.end()) return std::nullopt;
    DialogAnswer answer = std::move(*found);
    queue.erase(found);
    return answer;
}

std::optional<OpenFileAnswer> TakeOpenFileAnswer() {
    return TakeFront(TheState().openFileAnswers);
}

std::optional<std::wstring> TakeSaveFileAnswer() {
    return TakeFront(TheState().saveFileAnswers);
}

std::optional<std::wstring> TakeMenuAnswer() {
    return TakeFront(TheState().menuAnswers);
}

int DefaultMessageBoxAnswer() {
    return TheState().defaultMessageBox;
}

std::vector<DialogAction> DefaultDialogActions() {
    const auto& configured = TheState().defaultDialogActions;
    if (!configured.empty()) return configured;
    // Enter presses the default button; a dialog that ignores OK may still close.
    return {{DialogAction::Type::Command, IDOK}, {DialogAction::Type::Close, 0}};
}

OpenFileAnswer DefaultOpenFileAnswer() {
    return TheState().defaultOpenFile;
}

void NoteUnanswered(std::size_t index) {
    State& state = TheState();
    ++state.unanswered;
    At(index).defaulted = true;
    if (!state.failWhenUnanswered) return;
    const std::wstring description = Describe(At(index));
    if (state.printer) state.printer(description);
    throw RecorderError("no scripted answer for " + ToUtf8(description));
}

void Finish(std::size_t index) {
    const State& state = TheState();
    const Request& request = At(index);
    if (state.printer && IsPrinted(request.kind)) state.printer(Describe(request));
}

} // namespace host::ui::detail

namespace host::ui {

void SetPrinter(std::function<void(const std::wstring&)> printer) {
    detail::TheState().printer = std::move(printer);
}

void NoteUnexpectedWindow(const std::wstring& className, const std::wstring& title) {
    detail::State& state = detail::TheState();
    const std::size_t index = detail::Record({.kind = RequestKind::UnexpectedWindow,
                                              .caption = title,
                                              .text = className,
                                              .defaulted = true,
                                              .fromQt = true});
    ++state.unanswered;
    detail::Finish(index);
}

} // namespace host::ui

namespace host::test {

using ui::detail::TheState;

void QueueMessageBoxAnswer(int button) {
    TheState().messageBoxAnswers.push_back(button);
}

void QueueDialogAnswer(int templateId, std::vector<ui::DialogAction> actions) {
    TheState().dialogAnswers.push_back({templateId, std::move(actions)});
}

void QueueOpenFileAnswer(ui::OpenFileAnswer answer) {
    TheState().openFileAnswers.push_back(std::move(answer));
}

void QueueSaveFileAnswer(std::wstring path) {
    TheState().saveFileAnswers.push_back(std::move(path));
}

void QueueMenuAnswer(std::wstring path) {
    TheState().menuAnswers.push_back(std::move(path));
}

void SetDefaultMessageBoxAnswer(int button) {
    TheState().defaultMessageBox = button;
}

void SetDefaultDialogActions(std::vector<ui::DialogAction> actions) {
    TheState().defaultDialogActions = std::move(actions);
}

void SetDefaultOpenFileAnswer(ui::OpenFileAnswer answer) {
    TheState().defaultOpenFile = std::move(answer);
}

void SetFailWhenUnanswered(bool fail) {
    TheState().failWhenUnanswered = fail;
}

int UnansweredCount() {
    return TheState().unanswered;
}

int PendingAnswerCount() {
    const auto& s = TheState();
    return static_cast<int>(s.messageBoxAnswers.size() + s.dialogAnswers.size() +
                            s.openFileAnswers.size() + s.saveFileAnswers.size() +
                            s.menuAnswers.size());
}

const std::vector<ui::Request>& UiLog() {
    return TheState().log;
}

std::vector<ui::Request> UiRequests(ui::RequestKind kind) {
    std::vector<ui::Request> out;
    for (const auto& r : TheState().log)
        if (r.kind == kind) out.push_back(r);
    return out;
}

void ClearUi() {
    auto printer = std::move(TheState().printer);
    TheState() = {};
    TheState().printer = std::move(printer);
    ui::detail::ResetWindows();
    ui::detail::ResetAppearance();
    ui::detail::ResetShell();
    ui::detail::ResetOpenFile();
    ui::detail::ResetHistory();
}

} // namespace host::test
