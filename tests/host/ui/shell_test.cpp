#include "sdk/ui.h"
#include "ui_fixture.h"

namespace {

using host::ui::RequestKind;

TEST_F(UiTest, PromptsCursorsAndShellCallsAreRecordedWithTheirArguments) {
    PushPrompt(L"Click to place the helper");
    DisplayTempPrompt(L"Reloaded", 3000);
    PopPrompt();
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(SetCursor(wait), nullptr);
    EXPECT_EQ(SetCursor(arrow), wait);
    HINSTANCE result = ShellExecuteW(nullptr, L"open", L"explorer.exe",
                                     L"/select,\"C:\\scenes\\a.max\"", nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(result), 32u);

    const auto& log = host::test::UiLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].kind, RequestKind::Prompt);
    EXPECT_EQ(log[0].text, L"Click to place the helper");
    EXPECT_EQ(log[1].kind, RequestKind::TempPrompt);
    EXPECT_EQ(log[1].style, 3000u);
    EXPECT_EQ(log[2].text, L"wait");
    EXPECT_EQ(log[3].text, L"arrow");
    EXPECT_EQ(host::ui::Describe(log[4]),
              L"shell \"open\" \"explorer.exe\" \"/select,\"C:\\scenes\\a.max\"\" in \"\" show 1");
}

TEST_F(UiTest, CursorsExistOnlyForTheSystemsOwnNumbers) {
    int module = 0;
    EXPECT_EQ(LoadCursor(reinterpret_cast<HINSTANCE>(&module), IDC_WAIT), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, L"named"), nullptr);
}

TEST_F(UiTest, ScaleFactorAndColoursAreFixedUnlessSet) {
    EXPECT_EQ(MaxSDK::GetUIScaleFactor(), 1.0f);
    host::test::SetUIScaleFactor(1.5f);
    EXPECT_EQ(MaxSDK::GetUIScaleFactor(-1), 1.5f);

    const Point3 standard = GetUIColor(20);
    EXPECT_NE(standard.x, standard.z); // channels tell red from blue
    host::test::SetUIColor(20, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(GetUIColor(20), Point3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(GetUIColor(21), standard);

    host::test::ClearUi();
    EXPECT_EQ(MaxSDK::GetUIScaleFactor(), 1.0f);
    EXPECT_EQ(GetUIColor(20), standard);
}

} // namespace

namespace {

// A long session shows a prompt after every load and never pops it: the log keeps the latest
// requests (at least 512, in order) and the prompt stack the latest 64 prompts.
TEST_F(UiTest, TheLogAndThePromptStackStayBoundedOverALongSession) {
    constexpr int kPrompts = 5000;
    for (int i = 0; i < 100; ++i) // what earlier tests left
        PopPrompt();
    for (int i = 0; i < kPrompts; ++i)
        PushPrompt((L"p" + std::to_wstring(i)).c_str());
    const auto& log = host::test::UiLog();
    EXPECT_GE(log.size(), 512u);
    EXPECT_LE(log.size(), 1024u);
    EXPECT_EQ(log.back().text, L"p4999");
    EXPECT_EQ(log.front().text, L"p" + std::to_wstring(kPrompts - static_cast<int>(log.size())));
    EXPECT_EQ(host::test::PromptLine(), L"p4999");
    for (int i = 0; i < 63; ++i)
        PopPrompt();
    EXPECT_EQ(host::test::PromptLine(), L"p4936");
    PopPrompt();
    EXPECT_EQ(host::test::PromptLine(), L"") << "the stack kept the latest 64";
    // A request after a clear starts the log afresh.
    host::test::ClearUi();
    PushPrompt(L"fresh");
    ASSERT_EQ(host::test::UiLog().size(), 1u);
    EXPECT_EQ(host::test::UiLog().front().text, L"fresh");
    PopPrompt();
}

} // namespace
