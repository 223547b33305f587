#include "sdk/ui.h"
#include "ui_fixture.h"

#include <string>
#include <vector>

namespace {

using Action = host::ui::DialogAction;
using Type = host::ui::DialogAction::Type;
using host::ui::RequestKind;

// Dialog procedures shaped like the plug-in's: an error box, a warning with a "don't show
// again" check box, an About box with a link.
std::wstring errorText = L"Line one\r\nLine two";

INT_PTR ErrorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, GetParent(dialog));
        SetDlgItemTextW(dialog, 1023, errorText.c_str());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

struct Warning {
    bool showChoice = true;
    bool dontShowAgain = false;
    std::vector<UINT> messages;
};

INT_PTR WarningProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static Warning* warning = nullptr;
    if (message == WM_INITDIALOG) warning = reinterpret_cast<Warning*>(lParam);
    warning->messages.push_back(message);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextW(dialog, L"Duplicated Names Warning - Ref01");
        SetDlgItemTextW(dialog, 1023, L"Box01\r\n");
        if (!warning->showChoice) ShowWindow(GetDlgItem(dialog, 1008), SW_HIDE);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            warning->dontShowAgain = IsDlgButtonChecked(dialog, 1008) == BST_CHECKED;
            EndDialog(dialog, 1);
        }
        return TRUE;
    }
    return FALSE; // WM_CLOSE unhandled: the default handling turns it into Cancel
}

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextW(dialog, 1010, L"2025");
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == 1029 && header->code == NM_CLICK &&
            header->hwndFrom == GetDlgItem(dialog, 1029))
            ShellExecuteW(nullptr, L"open", L"https://example.com", nullptr, nullptr,
                          SW_SHOWNORMAL);
        return TRUE;
    }
    case WM_COMMAND:
        EndDialog(dialog, LOWORD(1));
        return TRUE;
    }
    return FALSE;
}

TEST_F(UiTest, ErrorDialogRecordsItsTextsAndEndsOnOk) {
    host::test::QueueDialogAnswer(132, {{Type::Command, IDOK}});
    HWND owner = GetMAXHWnd();
    EXPECT_EQ(DialogBoxParamW(nullptr, 132, owner, ErrorProc, 0), 1);

    const auto dialogs = host::test::UiRequests(RequestKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, 132);
    EXPECT_EQ(dialogs[0].owner, owner);
    EXPECT_TRUE(dialogs[0].centred);
    EXPECT_EQ(dialogs[0].controls.at(1023).text, L"Line one\r\nLine two");
    EXPECT_EQ(dialogs[0].result, 1);
    EXPECT_FALSE(dialogs[0].defaulted);
}

TEST_F(UiTest, CheckBoxTickedByTheScriptIsReadOnOk) {
    Warning warning;
    host::test::QueueDialogAnswer(131, {{Type::Check, 1008}, {Type::Command, IDOK}});
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(131), nullptr, WarningProc,
                              reinterpret_cast<LPARAM>(&warning)),
              1);
    EXPECT_TRUE(warning.dontShowAgain);
    // The tick reaches the procedure as a click before OK.
    EXPECT_EQ(warning.messages,
              (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND, WM_COMMAND, WM_DESTROY}));
    const auto& dialog = host::test::UiLog().back();
    EXPECT_EQ(dialog.caption, L"Duplicated Names Warning - Ref01");
    EXPECT_TRUE(dialog.controls.at(1008).checked);
}

TEST_F(UiTest, HiddenCheckBoxIsRecordedAndCannotBeTicked) {
    Warning warning{.showChoice = false};
    host::test::QueueDialogAnswer(131, {{Type::Command, IDOK}});
    DialogBoxParamW(nullptr, 131, nullptr, WarningProc, reinterpret_cast<LPARAM>(&warning));
    EXPECT_FALSE(host::test::UiLog().back().controls.at(1008).visible);

    host::test::QueueDialogAnswer(131, {{Type::Check, 1008}, {Type::Command, IDOK}});
    EXPECT_THROW(
        DialogBoxParamW(nullptr, 131, nullptr, WarningProc, reinterpret_cast<LPARAM>(&warning)),
        host::ui::RecorderError);
    EXPECT_EQ(FindWindowW(nullptr, L"Duplicated Names Warning - Ref01"), nullptr);
}

TEST_F(UiTest, UnhandledCloseBecomesCancel) {
    Warning warning;
    host::test::QueueDialogAnswer(131, {{Type::Close, 0}, {Type::Command, IDOK}});
    EXPECT_EQ(
        DialogBoxParamW(nullptr, 131, nullptr, WarningProc, reinterpret_cast<LPARAM>(&warning)), 1);
    // WM_CLOSE, then WM_COMMAND IDCANCEL (ignored by the procedure), then OK.
    EXPECT_EQ(warning.messages,
              (std::vector<UINT>{WM_INITDIALOG, WM_CLOSE, WM_COMMAND, WM_COMMAND, WM_DESTROY}));
}

TEST_F(UiTest, LinkClickArrivesAsNotifyFromTheControl) {
    host::test::QueueDialogAnswer(122, {{Type::Click, 1029}, {Type::Command, IDOK}});
    DialogBoxParamW(nullptr, 122, GetMAXHWnd(), AboutProc, 0);
    const auto shell = host::test::UiRequests(RequestKind::ShellExecute);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].verb, L"open");
    EXPECT_EQ(shell[0].text, L"https://example.com");
    EXPECT_EQ(shell[0].style, static_cast<std::uint32_t>(SW_SHOWNORMAL));
    EXPECT_EQ(host::test::UiLog().front().controls.at(1010).text, L"2025");
}

TEST_F(UiTest, AnswersAreMatchedToTheirTemplate) {
    Warning warning;
    host::test::QueueDialogAnswer(131, {{Type::Check, 1008}, {Type::Command, IDOK}});
    host::test::QueueDialogAnswer(132, {{Type::Close, 0}});
    DialogBoxParamW(nullptr, 132, nullptr, ErrorProc, 0);
    EXPECT_EQ(host::test::UiLog().back().defaulted, false);
    DialogBoxParamW(nullptr, 131, nullptr, WarningProc, reinterpret_cast<LPARAM>(&warning));
    EXPECT_TRUE(warning.dontShowAgain);
    EXPECT_EQ(host::test::PendingAnswerCount(), 0);
}

TEST_F(UiTest, UnansweredDialogPressesOkAndCountsAsDefaulted) {
    EXPECT_EQ(DialogBoxParamW(nullptr, 132, nullptr, ErrorProc, 0), 1);
    EXPECT_TRUE(host::test::UiLog().back().defaulted);
    EXPECT_EQ(host::test::UnansweredCount(), 1);
}

INT_PTR StubbornProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

TEST_F(UiTest, DialogThatNeverEndsAnswersMinusOne) {
    EXPECT_EQ(DialogBoxParamW(nullptr, 200, nullptr, StubbornProc, 0), -1);
    EXPECT_EQ(host::test::UiLog().back().result, -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, 200, nullptr, nullptr, 0), -1);
}

TEST_F(UiTest, FailWhenUnansweredRaisesAfterInitialisationAndRemovesTheDialog) {
    host::test::SetFailWhenUnanswered(true);
    EXPECT_THROW(DialogBoxParamW(nullptr, 132, nullptr, ErrorProc, 0), host::ui::RecorderError);
    ASSERT_EQ(host::test::UiLog().size(), 1u);
    EXPECT_EQ(host::test::UiLog()[0].controls.at(1023).text, errorText);
    EXPECT_EQ(host::test::UiLog()[0].result, -1);
}

TEST_F(UiTest, DialogEndingDuringInitialisationNeedsNoAnswer) {
    auto proc = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) EndDialog(dialog, 7);
        return TRUE;
    };
    host::test::SetFailWhenUnanswered(true);
    EXPECT_EQ(DialogBoxParamW(nullptr, 300, nullptr, proc, 0), 7);
}

// A dialog whose OK asks a question first: the nested box is recorded after the dialog.
INT_PTR AskingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        const int answer = MessageBoxW(dialog, L"Sure?", L"Question", MB_YESNO);
        EndDialog(dialog, answer);
    }
    return message == WM_INITDIALOG || message == WM_COMMAND;
}

TEST_F(UiTest, NestedRequestsAreRecordedInOrderAndOwnedByTheDialog) {
    host::test::QueueDialogAnswer(0, {{Type::Command, IDOK}});
    host::test::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(DialogBoxParamW(nullptr, 140, nullptr, AskingProc, 0), IDNO);
    const auto& log = host::test::UiLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, RequestKind::Dialog);
    EXPECT_EQ(log[0].result, IDNO);
    EXPECT_EQ(log[1].kind, RequestKind::MessageBox);
    EXPECT_NE(log[1].owner, nullptr);
    EXPECT_FALSE(IsWindow(log[1].owner)); // the dialog is gone
}

TEST_F(UiTest, DialogPrintsCaptionAndControls) {
    std::wstring printed;
    host::ui::SetPrinter([&](const std::wstring& s) { printed = s; });
    Warning warning{.showChoice = false};
    host::test::QueueDialogAnswer(131, {{Type::Command, IDOK}});
    DialogBoxParamW(nullptr, 131, nullptr, WarningProc, reinterpret_cast<LPARAM>(&warning));
    host::ui::SetPrinter(nullptr);
    EXPECT_EQ(printed, L"dialog 131 \"Duplicated Names Warning - Ref01\"\n"
                       L"  1008: [hidden]\n  1023: \"Box01\r\n\"\n-> 1");
}

} // namespace
