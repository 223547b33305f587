// The answers file of the headless user interface (format: uirecorder.h, LoadAnswers).

#include "recorder.h"
#include "sdk/textconv.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace host::ui {

namespace {

struct LineError {
    std::string message;
};

// Splits a line into words; "..." holds blanks, "" inside quotes is one quote.
std::vector<std::wstring> Words(const std::wstring& line) {
    std::vector<std::wstring> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && std::iswspace(line[i]))
            ++i;
        if (i == line.size() || line[i] == L'#') return words;
        std::wstring word;
        if (line[i] == L'"') {
            for (++i;; ++i) {
                if (i == line.size()) throw LineError{"unterminated quote"};
                if (line[i] == L'"') {
                    if (i + 1 < line.size() && line[i + 1] == L'"') {
                        word += L'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += line[i];
            }
        } else {
            while (i < line.size() && !std::iswspace(line[i]))
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
}

long Number(const std::wstring& word) {
    const bool hex = word.size() > 2 && word[0] == L'0' && (word[1] == L'x' || word[1] == L'X');
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(word, &used, hex ? 16 : 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size()) throw LineError{"not a number: " + host::ToUtf8(word)};
    return value;
}

int Button(const std::wstring& word) {
    static const std::map<std::wstring, int> names{
        {L"ok", IDOK},       {L"cancel", IDCANCEL},     {L"abort", IDABORT},
        {L"retry", IDRETRY}, {L"ignore", IDIGNORE},     {L"yes", IDYES},
        {L"no", IDNO},       {L"tryagain", IDTRYAGAIN}, {L"continue", IDCONTINUE}};
    auto found = names.find(word);
    return found != names.end() ? found->second : static_cast<int>(Number(word));
}

std::vector<DialogAction> Actions(const std::vector<std::wstring>& w, std::size_t from) {
    using Type = DialogAction::Type;
    static const std::map<std::wstring, Type> withControl{{L"command", Type::Command},
                                                          {L"check", Type::Check},
                                                          {L"uncheck", Type::Uncheck},
                                                          {L"click", Type::Click},
                                                          {L"select", Type::Select}};
    std::vector<DialogAction> actions;
    for (std::size_t i = from; i < w.size(); ++i) {
        if (w[i] == L"close") {
            actions.push_back({Type::Close, 0});
            continue;
        }
        if (w[i] == L"resize") {
            if (i + 2 >= w.size()) throw LineError{"resize needs a width and a height"};
            const int width = static_cast<int>(Number(w[++i]));
            const int height = static_cast<int>(Number(w[++i]));
            actions.push_back({.type = Type::Resize, .width = width, .height = height});
            continue;
        }
        auto found = withControl.find(w[i]);
        if (found == withControl.end())
            throw LineError{"unknown dialog action: " + host::ToUtf8(w[i])};
        if (i + 1 == w.size()) throw LineError{host::ToUtf8(w[i]) + " needs a control id"};
        if (found->second == Type::Select) {
            if (i + 2 >= w.size()) throw LineError{"select needs a control id and an item"};
            const int control = static_cast<int>(Number(w[++i]));
            actions.push_back({Type::Select, control, static_cast<int>(Number(w[++i]))});
            continue;
        }
        actions.push_back({found->second, static_cast<int>(Number(w[++i]))});
    }
    if (actions.empty()) throw LineError{"answer without actions"};
    return actions;
}

void Expect(bool condition, const char* message) {
    if (!condition) throw LineError{message};
}

// One line's answer, applied only once the whole file has been read.
std::function<void()> Parse(const std::vector<std::wstring>& w) {
    const std::wstring& kind = w.front();
    if (kind == L"messagebox") {
        Expect(w.size() == 2, "messagebox takes one button");
        return [button = Button(w[1])] { host::test::QueueMessageBoxAnswer(button); };
    }
    if (kind == L"dialog") {
        Expect(w.size() >= 2, "dialog needs a template id or *");
        const int templateId = w[1] == L"*" ? 0 : static_cast<int>(Number(w[1]));
        return [templateId, actions = Actions(w, 2)] {
            host::test::QueueDialogAnswer(templateId, actions);
        };
    }
    if (kind == L"openfile" || kind == L"openfile-multi") {
        // Words after "hook" are the actions in the hook's dialog.
        const auto hook = std::find(w.begin(), w.end(), L"hook");
        const std::vector<std::wstring> files(w.begin() + 1, hook);
        OpenFileAnswer answer;
        if (kind == L"openfile") {
            Expect(files.size() == 1, "openfile takes one path or cancel");
            answer =
                files[0] == L"cancel" ? OpenFileAnswer::Cancel() : OpenFileAnswer::Path(files[0]);
        } else {
            Expect(files.size() >= 2, "openfile-multi takes a folder and one or more names");
            answer = OpenFileAnswer::Files(files[0], {files.begin() + 1, files.end()});
        }
        if (hook != w.end()) {
            Expect(answer.type == OpenFileAnswer::Type::Files,
                   "a cancelled dialog has no hook actions");
            answer.hookActions = Actions(w, static_cast<std::size_t>(hook - w.begin()) + 1);
        }
        return [answer] { host::test::QueueOpenFileAnswer(answer); };
    }
    if (kind == L"openfile-error") {
        Expect(w.size() == 2, "openfile-error takes one code");
        auto answer = OpenFileAnswer::Failure(static_cast<std::uint32_t>(Number(w[1])));
        return [answer] { host::test::QueueOpenFileAnswer(answer); };
    }
    if (kind == L"savefile") {
        Expect(w.size() == 2, "savefile takes one path or cancel");
        return [path = w[1] == L"cancel" ? std::wstring() : w[1]] {
            host::test::QueueSaveFileAnswer(path);
        };
    }
    if (kind == L"menu") {
        Expect(w.size() == 2, "menu takes one entry path or none");
        Expect(!w[1].empty(), "menu takes one entry path or none");
        return
            [path = w[1] == L"none" ? std::wstring() : w[1]] { host::test::QueueMenuAnswer(path); };
    }
    if (kind == L"unanswered") {
        Expect(w.size() == 2 && (w[1] == L"default" || w[1] == L"fail"),
               "unanswered takes default or fail");
        return [fail = w[1] == L"fail"] { host::test::SetFailWhenUnanswered(fail); };
    }
    throw LineError{"unknown answer kind: " + host::ToUtf8(kind)};
}

} // namespace

void LoadAnswersText(const std::wstring& text, const std::string& origin) {
    std::vector<std::function<void()>> answers;
    std::wistringstream lines(text);
    std::wstring line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        try {
            const auto words = Words(line);
            if (!words.empty()) answers.push_back(Parse(words));
        } catch (const LineError& e) {
            throw RecorderError(origin + ":" + std::to_string(number) + ": " + e.message);
        }
    }
    for (const auto& apply : answers)
        apply();
}

void LoadAnswers(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw RecorderError(path + ": cannot read the answers file");
    std::ostringstream bytes;
    bytes << file.rdbuf();
    LoadAnswersText(host::FromUtf8(bytes.str()), path);
}

} // namespace host::ui
