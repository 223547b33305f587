// The Qt bridge's requests as the recorder keeps them: message boxes with their parent window's
// title, file dialogs from the open-file and save-file queues, menus as trees of entries, and the
// outside calls that start nothing.
#include "sdk/ui.h"
#include "ui_fixture.h"

namespace {

using host::ui::MenuEntry;
using host::ui::RecorderError;
using host::ui::RequestKind;

std::vector<MenuEntry> ContextMenu() {
    return {{.text = L"&File",
             .entries = {{.text = L"&Open"},
                         {.text = L"&Reveal", .enabled = false},
                         {.separator = true},
                         {.text = L"&Save As..."}}},
            {.text = L"&Select Nodes"},
            {.text = L"Show &Warnings", .checkable = true, .checked = true}};
}

TEST_F(UiTest, QtMessageBoxIsAnsweredFromTheMessageBoxQueueAndNamesItsWindow) {
    host::test::QueueMessageBoxAnswer(IDYES);
    EXPECT_EQ(host::ui::AskQtMessageBox(L"Torvanes", L"Remove Reference", L"Sure?",
                                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDYES);
    // Unanswered, the default button (No) is pressed.
    EXPECT_EQ(host::ui::AskQtMessageBox(L"Torvanes", L"Merge", L"Sure?",
                                        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2),
              IDNO);
    const auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].fromQt);
    EXPECT_EQ(boxes[0].ownerTitle, L"Torvanes");
    EXPECT_EQ(boxes[0].style, 0x124u);
    EXPECT_EQ(boxes[1].style, 0x134u);
    EXPECT_TRUE(boxes[1].defaulted);
    EXPECT_EQ(host::ui::Describe(boxes[0]),
              L"message box \"Remove Reference\" (style 0x124) over \"Torvanes\"\nSure?\n-> 6");
}

TEST_F(UiTest, QtFileDialogsTakeTheirOwnQueues) {
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Path(L"/scenes/a.max"));
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Files(L"/scenes", {L"b.max"}));
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Cancel());
    host::test::QueueSaveFileAnswer(L"/out/copy.max");
    host::test::QueueSaveFileAnswer(L"");
    const std::wstring filter = L"3ds Max (*.max);;All Files (*.*)";
    const auto open = [&] {
        return host::ui::AskQtFileName(RequestKind::OpenFile, L"Torvanes", L"Select Reference File",
                                       L"/scenes/old.max", filter);
    };
    const auto save = [&] {
        return host::ui::AskQtFileName(RequestKind::SaveFile, L"Torvanes", L"Save As", L"/x.max",
                                       filter);
    };
    EXPECT_EQ(open(), L"/scenes/a.max");
    EXPECT_EQ(open(), L"/scenes/b.max");
    EXPECT_EQ(open(), L"");
    EXPECT_EQ(save(), L"/out/copy.max");
    EXPECT_EQ(save(), L"");
    EXPECT_EQ(save(), L""); // the default: cancelled
    EXPECT_EQ(host::test::UnansweredCount(), 1);

    const auto opened = host::test::UiRequests(RequestKind::OpenFile);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].caption, L"Select Reference File");
    EXPECT_EQ(opened[0].folder, L"/scenes/old.max");
    EXPECT_EQ(opened[0].parameters, filter);
    EXPECT_EQ(opened[0].result, 1);
    EXPECT_EQ(opened[2].result, 0);
    const auto saved = host::test::UiRequests(RequestKind::SaveFile);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].text, L"/out/copy.max");
    EXPECT_EQ(host::ui::Describe(saved[0]),
              L"save-file dialog \"Save As\" at \"/x.max\" filter \"" + filter +
                  L"\" over \"Torvanes\"\n-> /out/copy.max");
}

TEST_F(UiTest, QtOpenFileRefusesAnswersThatDoNotFitOneFile) {
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Files(L"/s", {L"a.max", L"b.max"}));
    EXPECT_THROW(host::ui::AskQtFileName(RequestKind::OpenFile, L"", L"c", L"", L""),
                 RecorderError);
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Failure(0x3002));
    EXPECT_THROW(host::ui::AskQtFileName(RequestKind::OpenFile, L"", L"c", L"", L""),
                 RecorderError);
}

TEST_F(UiTest, MenuIsRecordedAsATreeAndAnsweredByEntryPath) {
    host::test::QueueMenuAnswer(L"&File/&Save As...");
    host::test::QueueMenuAnswer(L"");
    EXPECT_EQ(host::ui::AskQtMenu(L"Torvanes", ContextMenu()), L"&File/&Save As...");
    EXPECT_EQ(host::ui::AskQtMenu(L"Torvanes", ContextMenu()), L"");
    EXPECT_EQ(host::ui::AskQtMenu(L"Torvanes", ContextMenu()), L""); // default: no choice
    const auto menus = host::test::UiRequests(RequestKind::Menu);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].menu, ContextMenu());
    EXPECT_EQ(menus[0].result, 1);
    EXPECT_TRUE(menus[2].defaulted);
    EXPECT_EQ(host::ui::Describe(menus[0]), L"menu over \"Torvanes\"\n"
                                            L"  \"&File\"\n"
                                            L"    \"&Open\"\n"
                                            L"    \"&Reveal\" [disabled]\n"
                                            L"    ----\n"
                                            L"    \"&Save As...\"\n"
                                            L"  \"&Select Nodes\"\n"
                                            L"  \"Show &Warnings\" [checked]\n"
                                            L"-> \"&File/&Save As...\"");
}

TEST_F(UiTest, MenuAnswerMustNameAnEnabledCommand) {
    for (const wchar_t* wrong : {L"&File/&Reveal", L"&File", L"&Open", L"&File/&Close", L"----"}) {
        host::test::QueueMenuAnswer(wrong);
        EXPECT_THROW(host::ui::AskQtMenu(L"", ContextMenu()), RecorderError) << wrong;
    }
}

TEST_F(UiTest, OutsideCallsAreRecordedAndPrintedAndStartNothing) {
    std::vector<std::wstring> printed;
    host::ui::SetPrinter([&](const std::wstring& text) { printed.push_back(text); });
    host::ui::NoteQtCall(RequestKind::StartProcess, L"/max/3dsmax.exe", {L"/s/a b.max"}, L"");
    host::ui::NoteQtCall(RequestKind::OpenUrl, L"https://example.org/help");
    host::ui::NoteQtCall(RequestKind::RevealFile, L"/s/a.max", {L"/s/a.max"});
    host::ui::NoteUnexpectedWindow(L"QMessageBox", L"Stray");
    host::ui::SetPrinter({});
    EXPECT_THROW(host::ui::NoteQtCall(RequestKind::MessageBox, L"x"), RecorderError);

    const auto& log = host::test::UiLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].arguments, std::vector<std::wstring>{L"/s/a b.max"});
    EXPECT_EQ(log[0].result, 1);
    EXPECT_EQ(log[3].kind, RequestKind::UnexpectedWindow);
    EXPECT_TRUE(log[3].defaulted);
    EXPECT_EQ(host::test::UnansweredCount(), 1);
    EXPECT_EQ(printed, (std::vector<std::wstring>{
                           L"start process \"/max/3dsmax.exe\" \"/s/a b.max\" in \"\"",
                           L"open url \"https://example.org/help\"",
                           L"reveal file \"/s/a.max\"",
                           L"unexpected window QMessageBox \"Stray\" rejected (no seam answers it)",
                       }));
}

TEST_F(UiTest, UnexpectedWindowNeverRaisesEvenWhenRequestsMustBeAnswered) {
    host::test::SetFailWhenUnanswered(true);
    EXPECT_NO_THROW(host::ui::NoteUnexpectedWindow(L"QFileDialog", L"Open"));
    host::test::QueueSaveFileAnswer(L"/a.max");
    EXPECT_EQ(host::test::PendingAnswerCount(), 1);
    EXPECT_THROW(host::ui::AskQtMenu(L"", ContextMenu()), RecorderError);
}

} // namespace
