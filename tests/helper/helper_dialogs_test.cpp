// The duplicated-names warning after a load, its on-request form and the About box, as the
// headless user interface records them: templates, captions, control texts, the check box and
// what closing the dialog stores.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings.h"
#include "helper/helperdialogs.h"
#include "helper/loadreference.h"
#include "reference_fixture.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "sdk/scenehost.h"
#include "sdk/textconv.h"
#include "sdk/uirecorder.h"

namespace {

using reftest::ReferenceTest;
using Type = host::ui::DialogAction::Type;
using host::ui::Request;
using host::ui::RequestKind;

constexpr const wchar_t* kHeadline =
    L"There are nodes with duplicated names in this reference, it may not work properly.";

class HelperDialogsTest : public ReferenceTest {
protected:
    // A reference to a file with two nodes named "Twin", two named "Pair" and one "Solo".
    TorvanesHelper* Twins() {
        const WStr file = WriteFile(L"twins.max", [&] {
            Dummy(L"Twin");
            Dummy(L"Pair");
            Dummy(L"Solo");
            Dummy(L"Twin");
            Dummy(L"Pair");
        });
        return AddHelper(file, L"Twins");
    }
    static std::vector<Request> Dialogs() { return host::test::UiRequests(RequestKind::Dialog); }
    static int Beeps() {
        return static_cast<int>(host::test::UiRequests(RequestKind::Beep).size());
    }
    static void Answer(std::vector<host::ui::DialogAction> actions) {
        host::test::QueueDialogAnswer(IDD_DUPLICATED_NAMES, std::move(actions));
    }
    static void ExpectWarning(const Request& r, const wchar_t* reference, bool choice) {
        EXPECT_EQ(r.templateId, static_cast<int>(IDD_DUPLICATED_NAMES));
        EXPECT_EQ(r.caption, std::wstring(L"Duplicated Names Warning - ") + reference);
        EXPECT_TRUE(r.centred);
        ASSERT_EQ(r.controls.count(IDC_TEXT), 1u);
        EXPECT_EQ(r.controls.at(IDC_TEXT).text, L"Twin\r\nPair\r\n");
        // The check box is recorded once it was hidden or ticked.
        const auto box = r.controls.find(IDC_DONT_SHOW_AGAIN);
        EXPECT_EQ(box == r.controls.end() || box->second.visible, choice);
        EXPECT_EQ(r.result, 1);
    }
};

TEST_F(HelperDialogsTest, TheWarningAfterALoadOffersToHideItselfForGood) {
    struct Case {
        const char* name;
        std::vector<host::ui::DialogAction> actions;
        int shownAfter;
    };
    const Case cases[] = {
        {"OK", {{Type::Command, IDC_OK}}, 1},
        {"ticked and OK", {{Type::Check, IDC_DONT_SHOW_AGAIN}, {Type::Command, IDC_OK}}, 0},
        {"ticked and closed", {{Type::Check, IDC_DONT_SHOW_AGAIN}, {Type::Close}}, 0},
        {"closed", {{Type::Close}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetShowDuplicatedNamesWarning(1);
        host::test::ClearUi();
        host::test::SetFailWhenUnanswered(true);
        TorvanesHelper* helper = Twins();
        Answer(c.actions);
        ASSERT_EQ(LoadReference(helper), 1);
        const std::vector<Request> dialogs = Dialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        ExpectWarning(dialogs[0], L"Twins", true);
        const std::vector<Request> beeps = host::test::UiRequests(RequestKind::Beep);
        ASSERT_EQ(beeps.size(), 1u);
        EXPECT_EQ(beeps[0].style, static_cast<std::uint32_t>(MB_ICONEXCLAMATION));
        EXPECT_EQ(GetShowDuplicatedNamesWarning(), c.shownAfter);
        int hide = -1;
        ASSERT_TRUE(GetIniInt(L"HideDuplicatedNamesWarning", &hide));
        EXPECT_EQ(hide, c.shownAfter ? 0 : 1);

        // The next load shows the warning again only when it was not hidden.
        if (c.shownAfter) Answer({{Type::Command, IDC_OK}});
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(Dialogs().size(), c.shownAfter ? 2u : 1u);
        host::test::ResetSceneForTest();
    }
}

TEST_F(HelperDialogsTest, NoWarningWhenHiddenQuietOrWithoutDuplicates) {
    SetShowDuplicatedNamesWarning(0);
    ASSERT_EQ(LoadReference(Twins()), 1);
    EXPECT_EQ(Dialogs().size(), 0u);
    EXPECT_EQ(Beeps(), 0);

    host::test::ResetSceneForTest();
    SetShowDuplicatedNamesWarning(1);
    TorvanesHelper* quiet = Twins(); // writing the file resets the host's modes
    ip->SetQuietMode(TRUE);
    ASSERT_EQ(LoadReference(quiet), 1);
    ip->SetQuietMode(FALSE);
    EXPECT_EQ(Dialogs().size(), 0u);

    host::test::ResetSceneForTest();
    const WStr plain = WriteFile(L"plain.max", [&] {
        Dummy(L"One");
        Dummy(L"Two");
    });
    ASSERT_EQ(LoadReference(AddHelper(plain)), 1);
    EXPECT_EQ(Dialogs().size(), 0u);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(HelperDialogsTest, ShowDupNamesListsTheNamesWithoutTheChoice) {
    SetShowDuplicatedNamesWarning(0);
    TorvanesHelper* helper = Twins();
    ASSERT_EQ(LoadReference(helper), 1);
    // Even with the box ticked last time, this form neither offers nor stores the choice.
    Answer({{Type::Command, IDC_OK}});
    helper->ShowDupNames();
    std::vector<Request> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    ExpectWarning(dialogs[0], L"Twins", false);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(GetShowDuplicatedNamesWarning(), 0);

    SetShowDuplicatedNamesWarning(1);
    Answer({{Type::Close}});
    helper->ShowDupNames();
    EXPECT_EQ(GetShowDuplicatedNamesWarning(), 1);
    // A hidden check box cannot be ticked.
    Answer({{Type::Check, IDC_DONT_SHOW_AGAIN}});
    EXPECT_THROW(helper->ShowDupNames(), host::ui::RecorderError);
    host::test::ClearUi();
}

TEST_F(HelperDialogsTest, ShowDupNamesWithoutDuplicatesShowsAMessageBox) {
    const WStr plain = WriteFile(L"plain.max", [&] {
        Dummy(L"One");
        Dummy(L"Two");
    });
    TorvanesHelper* loaded = AddHelper(plain, L"Plain");
    ASSERT_EQ(LoadReference(loaded), 1);
    TorvanesHelper* empty = AddHelper(plain, L"Empty");
    for (TorvanesHelper* helper : {loaded, empty}) {
        host::test::ClearUi();
        host::test::SetFailWhenUnanswered(true);
        host::test::QueueMessageBoxAnswer(IDOK);
        helper->ShowDupNames();
        EXPECT_EQ(Dialogs().size(), 0u);
        const std::vector<Request> boxes = host::test::UiRequests(RequestKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(host::ui::Describe(boxes[0]),
                  L"message box \"Duplicated Names\" (style 0x40)\n"
                  L"There are no duplicated names in this reference.\n-> 1");
    }
}

TEST_F(HelperDialogsTest, TheAboutBox) {
    host::test::QueueDialogAnswer(IDD_ABOUT, {{Type::Click, IDC_ABOUT_LINK}, {Type::Close}});
    ShowAboutBox();
    host::test::QueueDialogAnswer(IDD_ABOUT, {{Type::Command, IDC_OK}});
    ShowAboutBox();
    const std::vector<Request> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (const Request& r : dialogs) {
        EXPECT_EQ(r.templateId, static_cast<int>(IDD_ABOUT));
        EXPECT_EQ(r.caption, L"About");
        EXPECT_TRUE(r.centred);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.controls.at(IDC_ABOUT_VERSION).text, AboutVersionText());
        EXPECT_EQ(r.controls.at(IDC_ABOUT_YEAR).text, AboutYearText());
        EXPECT_EQ(r.owner, ip->GetMAXHWnd());
    }
    const std::vector<Request> shell = host::test::UiRequests(RequestKind::ShellExecute);
    ASSERT_EQ(shell.size(), 1u) << "only the link opens the page";
    EXPECT_EQ(shell[0].verb, L"open");
    EXPECT_EQ(shell[0].text, ProductWebPage().str());
    EXPECT_EQ(shell[0].style, static_cast<std::uint32_t>(SW_SHOWNORMAL));
    // The page is the user guide, installed beside the plug-in by the build.
    const std::string guide = TORVANES_PLUGIN_DIR "/TorvanesGuide.html";
    EXPECT_EQ(shell[0].text, L"file://" + host::FromUtf8(guide));
    EXPECT_TRUE(std::filesystem::is_regular_file(guide)) << guide;
}

TEST(HelperDialogTemplates, TheWarningsTextsAndLayout) {
    const host::DialogTemplate* found = nullptr;
    for (const host::DialogTemplate& t : PluginDialogs())
        if (t.id == IDD_DUPLICATED_NAMES) found = &t;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::wstring(found->caption), L"Duplicated Names Warning");
    EXPECT_EQ(found->width, 315);
    EXPECT_EQ(found->height, 185);
    struct Expected {
        int id;
        const wchar_t* kind;
        const wchar_t* text;
        int x, y, width, height;
    };
    const Expected controls[] = {
        {-1, L"GROUPBOX", L"", 7, 4, 301, 155},
        {3227, L"STATIC", kHeadline, 14, 12, 287, 14},
        {1023, L"EDIT", L"", 16, 28, 284, 124},
        {1008, L"CHECKBOX", L"Dont show this message again.", 7, 168, 177, 10},
        {1, L"BUTTON", L"OK", 259, 164, 50, 14},
    };
    ASSERT_EQ(found->numControls, 5);
    for (int i = 0; i < 5; ++i) {
        const host::DialogControl& c = found->controls[i];
        const Expected& e = controls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(std::wstring(c.kind), e.kind);
        EXPECT_EQ(std::wstring(c.text), e.text);
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.width, e.width);
        EXPECT_EQ(c.height, e.height);
    }
}

} // namespace
