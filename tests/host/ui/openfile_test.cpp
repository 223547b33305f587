#include "sdk/commdlg.h"
#include "sdk/ui.h"
#include "ui_fixture.h"

#include <string>
#include <vector>

namespace {

using host::ui::OpenFileAnswer;

constexpr DWORD kSingleFlags = 0x881864;
constexpr DWORD kMultiFlags = 0x881A64;

// The open-file structure as a plug-in fills it.
struct Dialog {
    std::vector<wchar_t> buffer;
    OPENFILENAMEW ofn;

    Dialog(DWORD flags, std::size_t size) : buffer(size, L'\0') {
        ofn.lStructSize = sizeof(OPENFILENAMEW);
        ofn.hwndOwner = GetMAXHWnd();
        ofn.lpstrFilter = L"3ds Max (*.max)\0*.max\0All files (*.*)\0*.*\0";
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = static_cast<DWORD>(size);
        ofn.lpstrInitialDir = L"/scenes";
        ofn.lpstrTitle = L"Add Reference";
        ofn.Flags = flags;
        ofn.lpTemplateName = MAKEINTRESOURCEW(115);
    }

    // The null-separated strings up to the double null.
    std::vector<std::wstring> Strings() const {
        std::vector<std::wstring> out;
        for (const wchar_t* p = buffer.data(); *p; p += out.back().size() + 1)
            out.push_back(p);
        return out;
    }
};

TEST_F(UiTest, OnePathFillsTheBufferAndTheOffsets) {
    Dialog d(kSingleFlags, 2048);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/scenes/a.b/scene07.max"));
    ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(std::wstring(d.buffer.data()), L"/scenes/a.b/scene07.max");
    EXPECT_EQ(d.ofn.nFileOffset, 12);
    EXPECT_EQ(d.ofn.nFileExtension, 20);

    const auto& request = host::test::UiLog().back();
    EXPECT_EQ(request.kind, host::ui::RequestKind::OpenFile);
    EXPECT_EQ(request.style, kSingleFlags);
    EXPECT_EQ(request.caption, L"Add Reference");
    EXPECT_EQ(request.folder, L"/scenes");
    EXPECT_EQ(request.templateId, 115);
    EXPECT_EQ(request.parameters, L"3ds Max (*.max)|*.max|All files (*.*)|*.*");
    EXPECT_EQ(request.owner, GetMAXHWnd());
    EXPECT_EQ(request.result, TRUE);
}

TEST_F(UiTest, MultiSelectionWritesFolderThenNamesDoubleNullTerminated) {
    Dialog d(kMultiFlags, 2048);
    host::test::QueueOpenFileAnswer(
        OpenFileAnswer::Files(L"/scenes", {L"a.max", L"b.max", L"c.chr"}));
    ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(d.Strings(), (std::vector<std::wstring>{L"/scenes", L"a.max", L"b.max", L"c.chr"}));
    const std::wstring raw(d.buffer.data(), 28);
    EXPECT_EQ(raw, std::wstring(L"/scenes\0a.max\0b.max\0c.chr\0\0", 28));
    EXPECT_EQ(d.ofn.nFileOffset, 8);
    EXPECT_EQ(d.ofn.nFileExtension, 10);
}

TEST_F(UiTest, MultiSelectionOfOneFileGivesItsFullPath) {
    Dialog d(kMultiFlags, 2048);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Files(L"/scenes/", {L"a.max"}));
    ASSERT_TRUE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(d.Strings(), (std::vector<std::wstring>{L"/scenes/a.max"}));
}

TEST_F(UiTest, SeveralFilesForASingleSelectionDialogIsAnError) {
    Dialog d(kSingleFlags, 2048);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Files(L"/scenes", {L"a.max", L"b.max"}));
    EXPECT_THROW(GetOpenFileNameW(&d.ofn), host::ui::RecorderError);
}

struct FitCase {
    std::size_t size;
    bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.size;
}

class OpenFileBuffer : public UiTest, public ::testing::WithParamInterface<FitCase> {};

// "/s\0a.max\0b.max\0\0" needs 16 characters.
TEST_P(OpenFileBuffer, TooSmallFailsDistinctlyFromCancel) {
    Dialog d(kMultiFlags, GetParam().size);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Files(L"/s", {L"a.max", L"b.max"}));
    EXPECT_EQ(GetOpenFileNameW(&d.ofn), GetParam().fits ? TRUE : FALSE);
    if (GetParam().fits) {
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(d.Strings().size(), 3u);
    } else {
        EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
        EXPECT_EQ(d.buffer[0], 16); // the size needed
        EXPECT_EQ(host::test::UiLog().back().error, FNERR_BUFFERTOOSMALL);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OpenFileBuffer,
                         ::testing::Values(FitCase{15, false}, FitCase{16, true},
                                           FitCase{1, false}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

TEST_F(UiTest, ManyLongNamesOverflowTheUsualBufferButFitALargeOne) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 40; ++i)
        names.push_back(std::wstring(60, L'n') + std::to_wstring(i));
    Dialog small(kMultiFlags, 2048);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Files(L"/scenes", names));
    EXPECT_FALSE(GetOpenFileNameW(&small.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);

    Dialog large(kMultiFlags, 32768);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Files(L"/scenes", names));
    ASSERT_TRUE(GetOpenFileNameW(&large.ofn));
    EXPECT_EQ(large.Strings().size(), 41u);
}

TEST_F(UiTest, CancelAndFailureAndTheDefault) {
    Dialog d(kSingleFlags, 2048);
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Failure(FNERR_BUFFERTOOSMALL));
    EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);

    host::test::QueueOpenFileAnswer(OpenFileAnswer::Cancel());
    EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(host::test::UiLog().back().defaulted);

    EXPECT_FALSE(GetOpenFileNameW(&d.ofn)); // unanswered: cancel
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(host::test::UiLog().back().defaulted);

    host::test::SetDefaultOpenFileAnswer(OpenFileAnswer::Path(L"/x.max"));
    EXPECT_TRUE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(std::wstring(d.buffer.data()), L"/x.max");
}

TEST_F(UiTest, BadStructureFailsWithoutTakingAnAnswer) {
    Dialog d(kSingleFlags, 2048);
    d.ofn.lStructSize = 12;
    host::test::QueueOpenFileAnswer(OpenFileAnswer::Path(L"/x.max"));
    EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    d.ofn.lStructSize = sizeof(OPENFILENAMEW);
    d.ofn.nMaxFile = 0;
    EXPECT_FALSE(GetOpenFileNameW(&d.ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    EXPECT_EQ(host::test::PendingAnswerCount(), 1);
}

} // namespace
