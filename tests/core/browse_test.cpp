// The open-file dialog for scene files through the recorder's responder: single and multiple
// choices, long multiple choices, cancel and failure, the "+" button, the folder history and
// the hook's layout of the dialog.

#include "core/browse.h"

#include "resources/resource.h"
#include "scene_fixture.h"
#include "sdk/bmmhistory.h"
#include "sdk/commdlg.h"
#include "sdk/ui.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using host::ui::OpenFileAnswer;
using Type = host::ui::DialogAction::Type;

struct NameCase {
    const wchar_t* name;
    const wchar_t* next;
};

class NextFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NextFileNameTest, CountsTheTrailingTwoDigitsUp) {
    EXPECT_EQ(NextFileName(GetParam().name).str(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NextFileNameTest,
    ::testing::Values(NameCase{L"scene07.max", L"scene08.max"},
                      NameCase{L"scene99.max", L"scene100.max"},
                      NameCase{L"scene.max", L"scene01.max"}, NameCase{L"a7", L"a701"},
                      NameCase{L"ab7", L"ab701"}, NameCase{L"a17", L"a18"},
                      NameCase{L"17", L"1701"}, NameCase{L"shot10", L"shot11"},
                      NameCase{L"x.y.max", L"x.y01.max"}, NameCase{L"v2.chr", L"v201.chr"},
                      NameCase{L"scene09.ma", L"scene10.ma"}, NameCase{L"scene09.a", L"scene10.a"},
                      NameCase{L"scene09.long", L"scene09.long01"},
                      NameCase{L"my.scene09", L"my.scene10"}, NameCase{L".max", L"01.max"}));

class BrowseTest : public coretest::SceneFixture {
protected:
    // The last open-file request.
    static host::ui::Request OpenFileRequest() {
        const auto requests = host::test::UiRequests(host::ui::RequestKind::OpenFile);
        EXPECT_FALSE(requests.empty());
        return requests.empty() ? host::ui::Request{} : requests.back();
    }
    static std::vector<std::wstring> Strings(const WStrTab& files) {
        std::vector<std::wstring> out;
        for (int i = 0; i < files.Count(); ++i)
            out.push_back(files[i]->str());
        return out;
    }
    void TearDown() override {
        ClearStringTab(files);
        SceneFixture::TearDown();
    }
    WStrTab files;
};

TEST_F(BrowseTest, OneFileReplacesTheFolderWithItsPath) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/scenes/a.max"));
    WStr fileName(L"/scenes");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add Reference"), 1);
    EXPECT_EQ(fileName.str(), L"/scenes/a.max");

    const auto request = OpenFileRequest();
    EXPECT_EQ(request.style, 0x881864u);
    EXPECT_EQ(request.templateId, 115);
    EXPECT_EQ(request.caption, L"Add Reference");
    EXPECT_EQ(request.folder, L"/scenes");
    EXPECT_EQ(request.owner, GetMAXHWnd());
    EXPECT_EQ(request.parameters, L"3ds Max (*.max)|*.max|3ds Max Characters (*.chr)|*.chr|"
                                  L"All files (*.*)|*.*");
}

TEST_F(BrowseTest, SeveralFilesGiveTheFolderThenEachName) {
    host::test::QueueOpenFileAnswer(
        OpenFileAnswer::Files(L"/scenes", {L"a.max", L"b.max", L"c.max"}));
    WStr fileName(L"/start");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add", &files), 1);
    EXPECT_EQ(Strings(files),
              (std::vector<std::wstring>{L"/scenes", L"a.max", L"b.max", L"c.max"}));
    EXPECT_EQ(fileName.str(), L"/start");
    EXPECT_EQ(OpenFileRequest().style, 0x881A64u);
}

TEST_F(BrowseTest, OneFileOfAMultipleChoiceComesAsItsPath) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/scenes/a.max"));
    WStr fileName(L"/start");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add", &files), 1);
    EXPECT_EQ(Strings(files), (std::vector<std::wstring>{L"/scenes/a.max"}));
}

TEST_F(BrowseTest, LongMultipleChoiceFitsTheBuffer) {
    std::vector<std::wstring> names;
    std::size_t total = 0;
    for (int i = 0; i < 40; ++i) {
        names.push_back(L"a_rather_long_scene_file_name_number_" + std::to_wstring(100 + i) +
                        L"_final_version.max");
        total += names.back().size() + 1;
    }
    ASSERT_GT(total, 2048u);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Files(L"/projects/city", names));
    WStr fileName(L"/projects");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add", &files), 1);
    ASSERT_EQ(files.Count(), 41);
    EXPECT_EQ(files[0]->str(), L"/projects/city");
    EXPECT_EQ(files[40]->str(), names.back());
}

TEST_F(BrowseTest, CancelAnswersZeroAndShowsNothing) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
    WStr fileName(L"/start");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add", &files), 0);
    EXPECT_EQ(fileName.str(), L"/start");
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(host::test::UiLog().size(), 1u);
}

// Names whose multiple choice does not fit even the large result buffer.
std::vector<std::wstring> NamesBeyondTheBuffer() {
    std::vector<std::wstring> names;
    std::size_t total = 0;
    for (int i = 0; total <= static_cast<std::size_t>(kBrowseBufferSize); ++i) {
        names.push_back(std::wstring(200, L'x') + std::to_wstring(i) + L".max");
        total += names.back().size() + 1;
    }
    return names;
}

struct FailureCase {
    const char* name;
    OpenFileAnswer answer;
    const wchar_t* shown;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class BrowseFailureTest : public BrowseTest, public ::testing::WithParamInterface<FailureCase> {};

// A failure is not a cancel: the user is told, and nothing is chosen.
TEST_P(BrowseFailureTest, FailureIsShownAsAnError) {
    host::test::QueueOpenFileAnswer(GetParam().answer);
    host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR, {{Type::Command, IDC_OK}});
    WStr fileName(L"/start");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add", &files), 0);
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(fileName.str(), L"/start");
    const auto& log = host::test::UiLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].kind, host::ui::RequestKind::Beep);
    EXPECT_EQ(log[2].templateId, 132);
    EXPECT_EQ(log[2].controls.at(IDC_TEXT).text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, BrowseFailureTest,
    ::testing::Values(FailureCase{"DialogFailure", OpenFileAnswer::Failure(CDERR_DIALOGFAILURE),
                                  L"The file dialog failed (error 0xFFFF)."},
                      FailureCase{"ChoiceBeyondTheBuffer",
                                  OpenFileAnswer::Files(L"/projects", NamesBeyondTheBuffer()),
                                  L"The file dialog failed (error 0x3003)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowseTest, FailureOfAQuietHostIsNotShown) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Failure(CDERR_DIALOGFAILURE));
    ip->SetQuietMode(TRUE);
    WStr fileName(L"/start");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add", &files), 0);
    ip->SetQuietMode(FALSE);
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(host::test::UiLog().size(), 1u); // the file dialog only
}

TEST_F(BrowseTest, PlusButtonChoosesTheNextFileName) {
    auto answer = OpenFileAnswer::Path(L"/scenes/scene07.max");
    answer.hookActions = {{Type::Command, IDC_PLUS}};
    host::test::QueueOpenFileAnswer(answer);
    WStr fileName(L"/scenes");
    EXPECT_EQ(BrowseForMaxFiles(fileName, L"Add"), 1);
    EXPECT_EQ(fileName.str(), L"/scenes/scene08.max");
}

TEST_F(BrowseTest, HistoryKeepsTheFoldersAndSwitchesToAChosenOne) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/scenes/city/a.max"));
    WStr fileName(L"/scenes/start");
    ASSERT_EQ(BrowseForMaxFiles(fileName, L"Add"), 1);
    EXPECT_EQ(host::test::HistoryFolders(L"Torvanes"),
              (std::vector<std::wstring>{L"/scenes/city", L"/scenes/start"}));

    // The next dialog lists them; choosing the older one moves the dialog there.
    auto answer = OpenFileAnswer::Path(L"/scenes/city/b.max");
    answer.hookActions = {{Type::Select, IDC_HISTORY, 1}};
    host::test::QueueOpenFileAnswer(answer);
    fileName = L"/scenes/other";
    ASSERT_EQ(BrowseForMaxFiles(fileName, L"Add"), 1);
    EXPECT_EQ(fileName.str(), L"/scenes/start/b.max");
    const auto combo = OpenFileRequest().controls.at(IDC_HISTORY);
    EXPECT_EQ(combo.items, (std::vector<std::wstring>{L"/scenes/city", L"/scenes/start"}));
    EXPECT_EQ(host::test::HistoryFolders(L"Torvanes"),
              (std::vector<std::wstring>{L"/scenes/start", L"/scenes/other", L"/scenes/city"}));
}

TEST_F(BrowseTest, EmptyInitialFolderNeverEntersTheHistory) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/scenes/a.max"));
    WStr fileName(L"");
    ASSERT_EQ(BrowseForMaxFiles(fileName, L"Add"), 1);
    EXPECT_EQ(host::test::HistoryFolders(L"Torvanes"), (std::vector<std::wstring>{L"/scenes"}));
}

TEST_F(BrowseTest, HookPlacesThePlusButtonBesideOkAndTheHistoryUnderTheList) {
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
    WStr fileName(L"/scenes");
    BrowseForMaxFiles(fileName, L"Add");
    const auto request = OpenFileRequest();
    // OK and Cancel move 2 pixels to the right; "+" sits 28 pixels left of OK, 24 wide.
    EXPECT_EQ(request.standardControls.at(IDOK).rect, (RECT{514, 256, 594, 280}));
    EXPECT_EQ(request.standardControls.at(IDCANCEL).rect, (RECT{514, 288, 594, 312}));
    EXPECT_EQ(request.controls.at(IDC_PLUS).rect, (RECT{486, 256, 510, 280}));
    EXPECT_TRUE(request.controls.at(IDC_PLUS).visible);
    // The label ends 8 pixels left of the file list; the combo box spans the list.
    EXPECT_EQ(request.controls.at(IDC_HISTORY_LABEL).rect, (RECT{20, 332, 80, 348}));
    EXPECT_EQ(request.controls.at(IDC_HISTORY).rect, (RECT{88, 328, 592, 448}));
}

TEST_F(BrowseTest, PlusButtonIsHiddenWhenTheHistorySaysSo) {
    host::test::SetHistoryPlusButton(false);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
    WStr fileName(L"/scenes");
    BrowseForMaxFiles(fileName, L"Add");
    EXPECT_FALSE(OpenFileRequest().controls.at(IDC_PLUS).visible);
    host::test::SetHistoryPlusButton(true);
}

TEST_F(BrowseTest, ResizedDialogKeepsThePlusButtonBesideOk) {
    auto answer = OpenFileAnswer::Path(L"/scenes/a.max");
    answer.hookActions = {{.type = Type::Resize, .width = 800, .height = 500}};
    host::test::QueueOpenFileAnswer(answer);
    WStr fileName(L"/scenes");
    ASSERT_EQ(BrowseForMaxFiles(fileName, L"Add"), 1);
    const auto request = OpenFileRequest();
    EXPECT_EQ(request.standardControls.at(IDOK).rect, (RECT{714, 388, 794, 412}));
    EXPECT_EQ(request.controls.at(IDC_PLUS).rect, (RECT{686, 388, 710, 412}));
    // The combo box reaches the right edge of Cancel.
    EXPECT_EQ(request.controls.at(IDC_HISTORY).rect.left, 88);
    EXPECT_EQ(request.controls.at(IDC_HISTORY).rect.right, 794);
}

} // namespace
