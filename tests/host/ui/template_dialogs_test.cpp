// The duplicated-names warning (template 131) and the About box (template 122) made from a
// plug-in module's templates, run headless: their fixed controls, the caption and texts the
// procedure sets, the hidden check box, the link and closing with the title-bar button.

#include "sdk/hostversion.h"
#include "sdk/plugin.h"
#include "sdk/resources.h"
#include "sdk/ui.h"
#include "ui_fixture.h"

namespace {

using Type = host::ui::DialogAction::Type;
using host::ui::RequestKind;

HINSTANCE theModule = nullptr;

const host::DialogControl kWarning[] = {
    {3227, L"STATIC", L"", 7, 7, 300, 20, 0},
    {1023, L"EDIT", L"", 7, 30, 300, 120, 0},
    {1008, L"CHECKBOX", L"Don't show again", 7, 160, 120, 10, 0},
    {1, L"BUTTON", L"OK", 258, 164, 50, 14, 0}};
const host::DialogControl kAbout[] = {{3227, L"STATIC", L"Torvanes", 7, 7, 214, 10, 0},
                                      {1008, L"STATIC", L"", 7, 20, 214, 10, 0},
                                      {1206, L"STATIC", L"", 7, 33, 214, 10, 0},
                                      {1029, L"LINK", L"web page", 7, 46, 214, 10, 0},
                                      {1009, L"STATIC", L"", 7, 59, 214, 10, 0},
                                      {1010, L"STATIC", L"", 7, 72, 214, 10, 0},
                                      {1, L"BUTTON", L"OK", 89, 88, 50, 14, 0}};
const host::DialogTemplate kDialogs[] = {
    {131, L"Duplicated Names Warning", 315, 185, 0, kWarning, 4},
    {122, L"About", 228, 108, 0, kAbout, 7}};
const host::StringResource kStrings[] = {{1, L"Dialog templates"}};
const host::ResourceTable kResources = host::MakeResourceTable(kStrings, kDialogs);

BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) theModule = module;
    return TRUE;
}
const wchar_t* LibDescription() {
    return L"Dialog templates";
}
int LibNumberClasses() {
    return 0;
}
ClassDesc* LibClassDesc(int) {
    return nullptr;
}
ULONG LibVersion() {
    return host::kLibraryVersion;
}
const host::ResourceTable* HostResourceTable() {
    return &kResources;
}

struct WarningState {
    bool showChoice = true;
    bool dontShowAgain = false;
};
WarningState warning;

// Shaped like the plug-in's warning: the choice is stored on OK and on close.
INT_PTR WarningProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, GetParent(dialog));
        SetWindowTextW(dialog, L"Duplicated Names Warning - Ref01");
        SetDlgItemTextW(dialog, 1023, L"Box01\r\nBox02\r\n");
        if (!warning.showChoice) ShowWindow(GetDlgItem(dialog, 1008), SW_HIDE);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK) return TRUE;
        [[fallthrough]];
    case WM_CLOSE:
        warning.dontShowAgain = IsDlgButtonChecked(dialog, 1008) == BST_CHECKED;
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, GetParent(dialog));
        SetDlgItemTextW(dialog, 1206, L"Version 1.0");
        SetDlgItemTextW(dialog, 1010, L"2025");
        return TRUE;
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->idFrom == 1029)
            ShellExecuteW(nullptr, L"open", L"https://example.com", nullptr, nullptr,
                          SW_SHOWNORMAL);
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

class TemplateDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        host::PluginExports e;
        e.name = "DialogTemplates.dlo";
        e.DllMain = &DllMain;
        e.LibDescription = &LibDescription;
        e.LibNumberClasses = &LibNumberClasses;
        e.LibClassDesc = &LibClassDesc;
        e.LibVersion = &LibVersion;
        e.HostResourceTable = &HostResourceTable;
        ASSERT_TRUE(host::LoadPlugin(e).loaded);
        warning = {};
    }
    void TearDown() override {
        host::Shutdown();
        UiTest::TearDown();
    }
    INT_PTR RunWarning() { return DialogBoxParamW(theModule, 131, GetMAXHWnd(), WarningProc, 0); }
};

TEST_F(TemplateDialogTest, TheWarningComesFromItsTemplateWithTheTextsItsProcedureSets) {
    host::test::QueueDialogAnswer(131, {{Type::Check, 1008}, {Type::Command, IDOK}});
    EXPECT_EQ(RunWarning(), 1);
    EXPECT_TRUE(warning.dontShowAgain);
    const auto dialogs = host::test::UiRequests(RequestKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    const auto& d = dialogs[0];
    EXPECT_EQ(d.caption, L"Duplicated Names Warning - Ref01");
    EXPECT_TRUE(d.centred);
    EXPECT_EQ(d.controls.at(1023).text, L"Box01\r\nBox02\r\n");
    EXPECT_TRUE(d.controls.at(1008).checked);
    // The template's places at 2 pixels per dialog unit.
    EXPECT_EQ(d.controls.at(1008).rect.left, 14);
    EXPECT_EQ(d.controls.at(1008).rect.top, 320);
}

TEST_F(TemplateDialogTest, ClosingStoresTheChoiceAndAHiddenCheckBoxCannotBeTicked) {
    host::test::QueueDialogAnswer(131, {{Type::Check, 1008}, {Type::Close}});
    RunWarning();
    EXPECT_TRUE(warning.dontShowAgain);

    warning = {.showChoice = false};
    host::test::QueueDialogAnswer(131, {{Type::Check, 1008}, {Type::Command, IDOK}});
    EXPECT_THROW(RunWarning(), host::ui::RecorderError);
    warning = {.showChoice = false};
    EXPECT_EQ(RunWarning(), 1); // unanswered: OK
    EXPECT_FALSE(warning.dontShowAgain);
    EXPECT_FALSE(host::test::UiRequests(RequestKind::Dialog).back().controls.at(1008).visible);
}

TEST_F(TemplateDialogTest, TheAboutBoxsLinkOpensThePageAndOnlyTemplateControlsExist) {
    host::test::QueueDialogAnswer(122, {{Type::Click, 1029}, {Type::Command, IDOK}});
    EXPECT_EQ(DialogBoxParamW(theModule, 122, GetMAXHWnd(), AboutProc, 0), 1);
    const auto shells = host::test::UiRequests(RequestKind::ShellExecute);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0].text, L"https://example.com");
    const auto about = host::test::UiRequests(RequestKind::Dialog).back();
    EXPECT_EQ(about.caption, L"About");
    EXPECT_EQ(about.controls.at(1206).text, L"Version 1.0");
    EXPECT_EQ(about.controls.at(1010).text, L"2025");
    // A control the template lacks cannot be worked.
    host::test::QueueDialogAnswer(122, {{Type::Command, 4242}});
    EXPECT_THROW(DialogBoxParamW(theModule, 122, GetMAXHWnd(), AboutProc, 0),
                 host::ui::RecorderError);
}

} // namespace
