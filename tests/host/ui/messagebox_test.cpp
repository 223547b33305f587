#include "sdk/ui.h"
#include "ui_fixture.h"

namespace {

using host::ui::RequestKind;

TEST_F(UiTest, MessageBoxTakesQueuedAnswersInOrderAndIsRecorded) {
    host::test::QueueMessageBoxAnswer(IDNO);
    host::test::QueueMessageBoxAnswer(IDYES);
    HWND owner = GetMAXHWnd();
    EXPECT_EQ(MessageBoxW(owner, L"Merge?", L"Merge Reference", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Again?", L"Merge Reference", MB_YESNO), IDYES);

    const auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].caption, L"Merge Reference");
    EXPECT_EQ(boxes[0].text, L"Merge?");
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].result, IDNO);
    EXPECT_FALSE(boxes[0].defaulted);
    EXPECT_EQ(host::test::UnansweredCount(), 0);
    EXPECT_EQ(host::test::PendingAnswerCount(), 0);
}

struct DefaultCase {
    UINT style;
    int expected;
};

void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << c.style;
}

class MessageBoxDefault : public UiTest, public ::testing::WithParamInterface<DefaultCase> {};

// Without a scripted answer the box's default button is pressed.
TEST_P(MessageBoxDefault, PressesTheDefaultButton) {
    EXPECT_EQ(MessageBoxW(nullptr, L"t", L"c", GetParam().style), GetParam().expected);
    EXPECT_EQ(host::test::UnansweredCount(), 1);
    EXPECT_TRUE(host::test::UiLog().back().defaulted);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxDefault,
    ::testing::Values(DefaultCase{MB_OK | MB_ICONWARNING, IDOK}, DefaultCase{MB_OKCANCEL, IDOK},
                      DefaultCase{MB_YESNO, IDYES}, DefaultCase{MB_YESNO | MB_DEFBUTTON2, IDNO},
                      DefaultCase{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                      DefaultCase{MB_RETRYCANCEL, IDRETRY},
                      DefaultCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                      DefaultCase{MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
                      DefaultCase{MB_OK | MB_DEFBUTTON3, IDOK}),
    [](const auto& info) { return "Style" + std::to_string(info.param.style); });

TEST_F(UiTest, ConfiguredDefaultAnswerAppliesWhereTheBoxHasThatButton) {
    host::test::SetDefaultMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"t", L"c", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"t", L"c", MB_OK), IDOK);
}

TEST_F(UiTest, AnswerThatIsNotAButtonOfTheBoxIsAnError) {
    host::test::QueueMessageBoxAnswer(IDYES);
    EXPECT_THROW(MessageBoxW(nullptr, L"t", L"c", MB_OK), host::ui::RecorderError);
}

TEST_F(UiTest, FailWhenUnansweredRaisesAfterRecordingAndPrinting) {
    std::vector<std::wstring> printed;
    host::ui::SetPrinter([&](const std::wstring& s) { printed.push_back(s); });
    host::test::SetFailWhenUnanswered(true);
    EXPECT_THROW(MessageBoxW(nullptr, L"An IK Solver", L"Reference Error", MB_ICONWARNING),
                 host::ui::RecorderError);
    ASSERT_EQ(host::test::UiLog().size(), 1u);
    EXPECT_EQ(host::test::UiLog()[0].text, L"An IK Solver");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find(L"Reference Error"), std::wstring::npos);
    host::ui::SetPrinter(nullptr);
}

TEST_F(UiTest, PrinterShowsCaptionTextAndAnswer) {
    std::vector<std::wstring> printed;
    host::ui::SetPrinter([&](const std::wstring& s) { printed.push_back(s); });
    host::test::QueueMessageBoxAnswer(IDOK);
    MessageBoxW(nullptr, L"There is a circular scene dependency.", nullptr, MB_ICONWARNING);
    MessageBeep(MB_ICONERROR); // not modal: not printed
    host::ui::SetPrinter(nullptr);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], L"message box \"Error\" (style 0x30)\n"
                          L"There is a circular scene dependency.\n-> 1");
}

TEST_F(UiTest, BeepsAreRecordedWithTheirType) {
    MessageBeep(0x10);
    MessageBeep(0x30);
    const auto beeps = host::test::UiRequests(RequestKind::Beep);
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_EQ(beeps[0].style, 0x10u);
    EXPECT_EQ(beeps[1].style, 0x30u);
    EXPECT_EQ(host::test::UnansweredCount(), 0);
}

} // namespace
