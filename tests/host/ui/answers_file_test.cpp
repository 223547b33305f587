#include "sdk/commdlg.h"
#include "sdk/ui.h"
#include "ui_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using Action = host::ui::DialogAction;
using Type = host::ui::DialogAction::Type;

constexpr DWORD kSingle = 0x881864;
constexpr DWORD kMulti = 0x881A64;

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static std::vector<Action>* seen = nullptr;
    if (message == WM_INITDIALOG) seen = reinterpret_cast<std::vector<Action>*>(lParam);
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        seen->push_back({IsDlgButtonChecked(dialog, id) ? Type::Check : Type::Command, id});
        if (id == IDOK) EndDialog(dialog, IDOK);
    }
    if (message == WM_NOTIFY) {
        seen->push_back({Type::Click, static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->idFrom)});
    }
    if (message == WM_SIZE) {
        const auto size = static_cast<std::uintptr_t>(lParam);
        seen->push_back({.type = Type::Resize, .width = LOWORD(size), .height = HIWORD(size)});
    }
    return message != WM_CLOSE;
}

std::vector<std::wstring> OpenFile(DWORD flags) {
    std::vector<wchar_t> buffer(512, L'\0');
    OPENFILENAMEW ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = 512;
    ofn.Flags = flags;
    std::vector<std::wstring> out;
    if (!GetOpenFileNameW(&ofn))
        return {L"<none " + std::to_wstring(CommDlgExtendedError()) + L">"};
    for (const wchar_t* p = buffer.data(); *p; p += out.back().size() + 1)
        out.push_back(p);
    return out;
}

TEST_F(UiTest, AnswersTextQueuesEveryKind) {
    host::ui::LoadAnswersText(L"# answers for one run\n"
                              L"messagebox 6\n"
                              L"messagebox no   # by name\r\n"
                              L"\n"
                              L"dialog 132 check 1008 click 1029 resize 800 600 command 0x1\n"
                              L"openfile /scenes/a.max\n"
                              L"openfile-multi \"/my scenes\" a.max \"b \"\"x\"\".max\"\n"
                              L"openfile cancel\n"
                              L"openfile-error 0xFFFF\n"
                              L"savefile \"/out/my copy.max\"\n"
                              L"savefile cancel\n"
                              L"menu \"&File/&Open\"\n"
                              L"menu none\n",
                              "inline");
    EXPECT_EQ(host::test::PendingAnswerCount(), 11);
    EXPECT_EQ(MessageBoxW(nullptr, L"", L"", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, L"", L"", MB_YESNO), IDNO);

    std::vector<Action> seen;
    EXPECT_EQ(
        DialogBoxParamW(nullptr, 132, nullptr, RecordingProc, reinterpret_cast<LPARAM>(&seen)),
        IDOK);
    EXPECT_EQ(seen, (std::vector<Action>{{Type::Check, 1008},
                                         {Type::Click, 1029},
                                         {.type = Type::Resize, .width = 800, .height = 600},
                                         {Type::Command, IDOK}}));

    EXPECT_EQ(OpenFile(kSingle), (std::vector<std::wstring>{L"/scenes/a.max"}));
    EXPECT_EQ(OpenFile(kMulti),
              (std::vector<std::wstring>{L"/my scenes", L"a.max", L"b \"x\".max"}));
    EXPECT_EQ(OpenFile(kSingle), (std::vector<std::wstring>{L"<none 0>"}));
    EXPECT_EQ(OpenFile(kSingle), (std::vector<std::wstring>{L"<none 65535>"}));

    using host::ui::RequestKind;
    EXPECT_EQ(host::ui::AskQtFileName(RequestKind::SaveFile, L"", L"", L"", L""),
              L"/out/my copy.max");
    EXPECT_EQ(host::ui::AskQtFileName(RequestKind::SaveFile, L"", L"", L"", L""), L"");
    const std::vector<host::ui::MenuEntry> menu{
        {.text = L"&File", .entries = {{.text = L"&Open"}}}};
    EXPECT_EQ(host::ui::AskQtMenu(L"", menu), L"&File/&Open");
    EXPECT_EQ(host::ui::AskQtMenu(L"", menu), L"");
    EXPECT_EQ(host::test::UnansweredCount(), 0);
}

struct BadLine {
    const wchar_t* text;
    const char* message;
};

void PrintTo(const BadLine& c, std::ostream* os) {
    *os << c.message;
}

class AnswersFileErrors : public UiTest, public ::testing::WithParamInterface<BadLine> {};

// A malformed line names its place and nothing of the text is queued.
TEST_P(AnswersFileErrors, RejectTheWholeText) {
    const std::wstring text = std::wstring(L"messagebox 1\n") + GetParam().text + L"\n";
    try {
        host::ui::LoadAnswersText(text, "answers.txt");
        FAIL() << "accepted";
    } catch (const host::ui::RecorderError& e) {
        EXPECT_EQ(std::string(e.what()), std::string("answers.txt:2: ") + GetParam().message);
    }
    EXPECT_EQ(host::test::PendingAnswerCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AnswersFileErrors,
    ::testing::Values(
        BadLine{L"messagebox", "messagebox takes one button"},
        BadLine{L"messagebox maybe", "not a number: maybe"},
        BadLine{L"messagebox 6x", "not a number: 6x"},
        BadLine{L"dialog 132", "answer without actions"},
        BadLine{L"dialog 132 press 1", "unknown dialog action: press"},
        BadLine{L"dialog 132 command", "command needs a control id"},
        BadLine{L"dialog 132 select 3229", "select needs a control id and an item"},
        BadLine{L"dialog 132 resize 800", "resize needs a width and a height"},
        BadLine{L"openfile", "openfile takes one path or cancel"},
        BadLine{L"openfile cancel hook command 1", "a cancelled dialog has no hook actions"},
        BadLine{L"openfile /a.max hook", "answer without actions"},
        BadLine{L"openfile-multi /dir", "openfile-multi takes a folder and one or more names"},
        BadLine{L"openfile \"/open", "unterminated quote"},
        BadLine{L"unanswered sometimes", "unanswered takes default or fail"},
        BadLine{L"menu", "menu takes one entry path or none"},
        BadLine{L"menu \"&File/&Open\" extra", "menu takes one entry path or none"},
        BadLine{L"savefile", "savefile takes one path or cancel"},
        BadLine{L"popup 3", "unknown answer kind: popup"}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST_F(UiTest, AnswersFileIsReadFromDiskAndSetsTheUnansweredMode) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("torvanes_answers_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream file(path);
        file << "unanswered fail\nopenfile /sc\xC3\xA8nes/\xC3\xA9t\xC3\xA9.max\n";
    }
    host::ui::LoadAnswers(path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(OpenFile(kSingle), (std::vector<std::wstring>{L"/sc\u00E8nes/\u00E9t\u00E9.max"}));
    EXPECT_THROW(MessageBoxW(nullptr, L"", L"", MB_OK), host::ui::RecorderError);
    EXPECT_THROW(host::ui::LoadAnswers(path.string()), host::ui::RecorderError);
}

} // namespace
