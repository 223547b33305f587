// The table's context menu: its entries for 0, 1 and 2 selected rows, and what each entry does
// to the scene, the referenced files and the host.
#include "ui_fixture.h"

#include "core/pathutil.h"
#include "core/scriptliteral.h"
#include "core/settings.h"
#include "resources/resource.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"
#include "ui/TorvanesQtManager.h"
#include "ui/revealfile.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>

#include <fstream>
#include <iterator>
#include <optional>

namespace {

using host::ui::MenuEntry;
using host::ui::RequestKind;
using uitest::ManagerTest;

constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kCancel = 2;
constexpr int kOk = 1;

std::string Bytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry of a recorded menu by its path, with its enabled state; separators as "-".
void Flatten(const std::vector<MenuEntry>& entries, const std::wstring& prefix,
             std::vector<std::pair<std::wstring, bool>>& out) {
    for (const MenuEntry& e : entries) {
        if (e.separator) {
            out.emplace_back(prefix + L"-", true);
            continue;
        }
        out.emplace_back(prefix + e.text, e.enabled);
        if (!e.entries.empty()) Flatten(e.entries, prefix + e.text + L"/", out);
    }
}

class ContextMenu : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        files = MakeReferencedFiles();
        SetShowDuplicatedNamesWarning(0);
    }
    // A right click on the table with the answer queued for the menu ("" chooses nothing).
    void RightClick(const std::wstring& choice) {
        host::test::QueueMenuAnswer(choice);
        const QPoint pos(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(table->viewport(), &event);
    }
    std::vector<std::pair<std::wstring, bool>> LastMenu() {
        const auto menus = host::test::UiRequests(RequestKind::Menu);
        std::vector<std::pair<std::wstring, bool>> flat;
        if (menus.empty()) {
            ADD_FAILURE() << "no menu";
            return flat;
        }
        Flatten(menus.back().menu, L"", flat);
        return flat;
    }
    void SelectOnly(INode* node) {
        table->clearSelection();
        for (int r = 0; r < table->rowCount(); ++r)
            if (window->rowNodes[r] == node) ClickRow(r);
        ASSERT_EQ(SelectedRows().size(), 1u);
    }
    // The manager opened with ref alone selected, and the file that Reveal in Explorer asks the
    // host to show, which must be its one request of the kind.
    std::optional<host::ui::Request> RevealOf(INode* ref) {
        Open();
        SelectOnly(ref);
        RightClick(L"&File/&Reveal in Explorer");
        const auto reveals = host::test::UiRequests(RequestKind::RevealFile);
        if (reveals.size() != 1u) {
            ADD_FAILURE() << reveals.size() << " requests to reveal a file";
            return std::nullopt;
        }
        return reveals[0];
    }
    uitest::ReferencedFiles files;
};

// ---- The entries ----------------------------------------------------------------------------

TEST_F(ContextMenu, EntriesEnabledForNoneOneAndTwoSelectedRows) {
    INode* town = Load(files.town);
    Load(files.twins);
    Open();
    const auto expected = [](bool one, bool any) {
        return std::vector<std::pair<std::wstring, bool>>{
            {L"&File", true},
            {L"&File/&Open", one},
            {L"&File/Open in &New 3ds Max Session", one},
            {L"&File/&Reveal in Explorer", one},
            {L"&File/-", true},
            {L"&File/&Overwrite", any},
            {L"&File/&Save As...", one},
            {L"&Select Nodes", any},
            {L"Show &Duplicated Names", one}};
    };
    table->clearSelection();
    RightClick(L"");
    EXPECT_EQ(LastMenu(), expected(false, false)) << "none";
    SelectOnly(town);
    RightClick(L"");
    EXPECT_EQ(LastMenu(), expected(true, true)) << "one";
    table->selectAll();
    RightClick(L"");
    EXPECT_EQ(LastMenu(), expected(false, true)) << "two";
    EXPECT_EQ(host::test::UiRequests(RequestKind::Menu).back().ownerTitle, L"Torvanes");
}

// ---- Open ---------------------------------------------------------------------------------

TEST_F(ContextMenu, OpenAsksToSaveAndOpensTheReferencedFile) {
    const std::wstring shot =
        (std::filesystem::path(files.town).parent_path() / "shot.max").wstring();
    struct Case {
        int answer;
        bool opens;
    };
    for (const Case c : {Case{kYes, true}, Case{kNo, true}, Case{kCancel, false}}) {
        SCOPED_TRACE(c.answer);
        host::test::ResetSceneForTest();
        INode* town = Load(files.town);
        ASSERT_TRUE(ip->SaveToFile(shot.c_str()));
        ip->SetSaveRequiredFlag(TRUE);
        Open();
        SelectOnly(town);
        scripts->Clear();
        host::test::ClearUi();
        host::test::QueueMessageBoxAnswer(c.answer);
        RightClick(L"&File/&Open");
        ASSERT_FALSE(scripts->Texts().empty());
        EXPECT_EQ(scripts->Texts().front(),
                  L"if (checkForSave()) do loadMaxFile \"" + files.town + L"\" quiet:false");
        EXPECT_FALSE(scripts->Scripts().front().quietErrors) << "errors reported";
        EXPECT_EQ(host::test::UiRequests(RequestKind::MessageBox).size(), 1u);
        EXPECT_EQ(std::wstring(ip->GetCurFilePath().data()), c.opens ? files.town : shot);
        EXPECT_EQ(ip->GetINodeByName(L"Base") != nullptr && HelperNodesInOrder().empty(), c.opens);
        window->hide();
    }
}

// A name holding a quote stays one string: that exact path opens, nothing else runs.
TEST_F(ContextMenu, OpenTakesAQuotedNameAsExactlyThatPath) {
    const std::wstring odd =
        (std::filesystem::path(files.town).parent_path() / L"a\" quiet:true; x").wstring();
    std::filesystem::copy_file(files.town, odd);
    INode* ref = AddRef({.name = L"odd", .fileName = odd.c_str(), .active = 0});
    Open();
    SelectOnly(ref);
    scripts->Clear();
    host::test::QueueMessageBoxAnswer(kNo); // the scene changed: do not save it
    RightClick(L"&File/&Open");
    ASSERT_FALSE(scripts->Texts().empty());
    EXPECT_EQ(scripts->Texts().front(), L"if (checkForSave()) do loadMaxFile \"" +
                                            odd.substr(0, odd.find(L'"')) +
                                            L"\\\" quiet:true; x\" quiet:false");
    EXPECT_EQ(std::wstring(ip->GetCurFilePath().data()), odd);
    EXPECT_NE(ip->GetINodeByName(L"Tower"), nullptr);
}

// ---- A new session and the file manager --------------------------------------------------------

TEST_F(ContextMenu, OpenInANewSessionStartsTheHostWithTheAbsoluteFile) {
    INode* town = Load(files.town);
    Open();
    SelectOnly(town);
    RightClick(L"&File/Open in &New 3ds Max Session");
    const auto starts = host::test::UiRequests(RequestKind::StartProcess);
    ASSERT_EQ(starts.size(), 1u);
    const WStr program = JoinPath(WStr(ip->GetDir(APP_MAXROOT_DIR)), WStr(L"3dsmax.exe"));
    EXPECT_EQ(starts[0].text, program.data());
    EXPECT_EQ(starts[0].arguments, std::vector<std::wstring>{files.town});
    EXPECT_EQ(starts[0].folder, L"");
}

TEST(RevealParameters, ThePathInQuotesWithBackslashesOrNothing) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("C:/a/b.max"), QStringLiteral("/select,\"C:\\a\\b.max\"")},
        {QStringLiteral("C:\\a\\b.max"), QStringLiteral("/select,\"C:\\a\\b.max\"")},
        {QStringLiteral("//server/share/c d.max"),
         QStringLiteral("/select,\"\\\\server\\share\\c d.max\"")},
        {QStringLiteral("C:/a\"/b.max"), QString()},
        {QStringLiteral("C:/a/b.max\" /x"), QString()},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ExplorerSelectParameters(path), expected) << path.toStdString();
}

TEST_F(ContextMenu, RevealPassesThePathAsOneArgument) {
    const std::wstring spaced =
        (std::filesystem::path(files.town).parent_path() / L"my town.max").wstring();
    INode* ref = AddRef({.name = L"spaced", .fileName = spaced.c_str(), .active = 0});
    const auto reveal = RevealOf(ref);
    ASSERT_TRUE(reveal);
    EXPECT_EQ(reveal->text, spaced);
    EXPECT_EQ(reveal->arguments, std::vector<std::wstring>{spaced});
}

// A relative name is the file the reference found beside the shot, whatever the host's working
// folder holds: Open, Open in New Session and Reveal all act on that file.
TEST_F(ContextMenu, FileEntriesActOnTheFileTheReferenceFound) {
    namespace fs = std::filesystem;
    const fs::path shots = fs::path(files.town).parent_path() / "shots";
    const fs::path empty = fs::path(files.town).parent_path() / "empty project";
    fs::create_directories(shots);
    fs::create_directories(empty);
    fs::copy_file(files.town, shots / "near.max", fs::copy_options::overwrite_existing);
    const std::wstring found = (shots / "near.max").wstring();
    const WStr project = host::GetProjectFolder();
    host::SetProjectFolder(WStr(empty.wstring()));
    ASSERT_TRUE(ip->SaveToFile((shots / "shot.max").wstring().c_str()));
    INode* ref = AddRef({.name = L"near", .fileName = L"near.max", .active = 0});
    const auto reveal = RevealOf(ref);
    ASSERT_TRUE(reveal);
    EXPECT_EQ(reveal->text, found);
    RightClick(L"&File/Open in &New 3ds Max Session");
    const auto starts = host::test::UiRequests(RequestKind::StartProcess);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].arguments, std::vector<std::wstring>{found});
    scripts->Clear();
    host::test::QueueMessageBoxAnswer(kNo);
    RightClick(L"&File/&Open");
    ASSERT_FALSE(scripts->Texts().empty());
    EXPECT_EQ(scripts->Texts().front(),
              L"if (checkForSave()) do loadMaxFile \"" + found + L"\" quiet:false");
    EXPECT_EQ(std::wstring(ip->GetCurFilePath().data()), found);
    host::SetProjectFolder(project);
}

TEST_F(ContextMenu, AnEmptyFileNameOpensStartsAndRevealsNothing) {
    INode* ref = AddRef({.name = L"empty", .active = 0});
    Open();
    SelectOnly(ref);
    scripts->Clear();
    for (const wchar_t* entry :
         {L"&File/&Open", L"&File/Open in &New 3ds Max Session", L"&File/&Reveal in Explorer"}) {
        RightClick(entry);
        EXPECT_TRUE(scripts->Texts().empty()) << entry;
    }
    for (const RequestKind kind :
         {RequestKind::MessageBox, RequestKind::StartProcess, RequestKind::RevealFile})
        EXPECT_TRUE(host::test::UiRequests(kind).empty());
}

// ---- Overwrite and Save As --------------------------------------------------------------------

TEST_F(ContextMenu, OverwriteRewritesTheFileOnlyAfterYesAndOnlyWhenLoaded) {
    INode* town = Load(files.town);
    INode* off = Load(files.twins, L"", false);
    Override(town);
    Open();
    SelectOnly(town);
    const std::string before = Bytes(files.town);

    host::test::QueueMessageBoxAnswer(kNo);
    RightClick(L"&File/&Overwrite");
    auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Overwrite Reference");
    EXPECT_EQ(boxes[0].text, L"Are you sure you want to overwrite the selected references?, this "
                             L"operation can't be undone.");
    EXPECT_EQ(boxes[0].style, 0x124u);
    EXPECT_EQ(Bytes(files.town), before);

    host::test::QueueMessageBoxAnswer(kYes);
    RightClick(L"&File/&Overwrite");
    EXPECT_NE(Bytes(files.town), before);
    // The file now holds the reference's current content: a fresh reference shows the edits.
    INode* fresh = Load(files.town);
    EXPECT_NE(ContentNamed(fresh, L"Base local"), nullptr);

    const std::string twins = Bytes(files.twins);
    SelectOnly(off);
    host::test::QueueMessageBoxAnswer(kYes);
    RightClick(L"&File/&Overwrite");
    EXPECT_EQ(Bytes(files.twins), twins) << "an unloaded reference writes nothing";
}

// A reference holding a nested one whose content the user changed: the Overwrite question and
// a Save As question say, before anything is written, that the file will take that content as
// plain nodes; No writes nothing.
TEST_F(ContextMenu, OverwriteAndSaveAsSayWhenNestedContentBecomesPlainNodes) {
    const std::filesystem::path folder = std::filesystem::path(files.town).parent_path();
    const std::wstring mid = (folder / "mid.max").wstring();
    const std::wstring copy = (folder / "mid copy.max").wstring();
    const auto literal = [](const std::wstring& path) {
        return std::wstring(MaxScriptStringLiteral(WStr(path.c_str())).data());
    };
    Run(L"resetMaxFile #noPrompt\nBox name:\"Mid\"\nTorvanes.AddTorvane " + literal(files.town) +
        L"\nsaveMaxFile " + literal(mid) + L"\nresetMaxFile #noPrompt\nok");
    INode* ref = Load(mid);
    ASSERT_NE(ContentNamed(ref, L"Tower"), nullptr) << "the nested content";
    Override(ref);
    Open();
    SelectOnly(ref);
    const std::string before = Bytes(mid);
    const std::wstring notice = L"\n\nmid: The nested references " + files.town +
                                L" carry changes that a reference would not keep: the file takes "
                                L"their content as plain nodes and no longer references them.";

    host::test::QueueMessageBoxAnswer(kNo);
    RightClick(L"&File/&Overwrite");
    auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Are you sure you want to overwrite the selected references?, this "
                             L"operation can't be undone." +
                                 notice);
    EXPECT_EQ(Bytes(mid), before);

    host::test::ClearUi();
    host::test::QueueSaveFileAnswer(copy);
    host::test::QueueMessageBoxAnswer(kNo);
    RightClick(L"&File/&Save As...");
    boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Save Reference As");
    EXPECT_EQ(boxes[0].text, L"Save the reference as " + copy + L"?" + notice);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// A write that keeps a nested reference makes a helper node for it and deletes it again: with
// the manager open, the table keeps only the scene's references, its selection stays, and a
// click on the table afterwards works on the reference's row (a row of the deleted helper would
// reach freed memory).
TEST_F(ContextMenu, WritesThatKeepANestedReferenceLeaveTheRowsAsTheSceneHasThem) {
    const std::filesystem::path folder = std::filesystem::path(files.town).parent_path();
    const std::wstring mid = (folder / "mid.max").wstring();
    const std::wstring copy = (folder / "mid copy.max").wstring();
    const auto literal = [](const std::wstring& path) {
        return std::wstring(MaxScriptStringLiteral(WStr(path.c_str())).data());
    };
    Run(L"resetMaxFile #noPrompt\nBox name:\"Mid\"\nTorvanes.AddTorvane " + literal(files.town) +
        L"\nsaveMaxFile " + literal(mid) + L"\nresetMaxFile #noPrompt\nok");
    INode* ref = Load(mid);
    ASSERT_NE(ContentNamed(ref, L"Tower"), nullptr) << "the nested content";
    const std::wstring name = ref->GetName();
    Open();
    SelectOnly(ref);
    const std::wstring helper = L"(getNodeByName " + literal(name) + L")";
    for (const std::wstring& write :
         {helper + L".SaveAs " + literal(copy), helper + L".Overwrite()"}) {
        SCOPED_TRACE(write);
        EXPECT_EQ(Run(write), L"1");
        EXPECT_EQ(uitest::Names(window->rowNodes), uitest::Names(HelperNodesInOrder()));
        EXPECT_EQ(RowTexts(0), std::vector<std::wstring>{name});
        EXPECT_EQ(SelectedRows(), std::vector<int>{0});
        ClickRow(0);
        EXPECT_EQ(SelectedRows(), std::vector<int>{0});
        EXPECT_EQ(window->getSelectedNodes(), std::vector<INode*>{ref});
        EXPECT_EQ(window->editName->text().toStdWString(), name);
    }
    EXPECT_EQ(Run(L"(findItem (getMAXFileObjectNames " + literal(copy) + L") \"town\") > 0"),
              L"true")
        << "the copy keeps the nested reference";
}

TEST_F(ContextMenu, SaveAsAsksWithTheNodesNameAndWritesTheChosenFile) {
    INode* town = Load(files.town);
    Open();
    SelectOnly(town);
    const std::wstring copy =
        (std::filesystem::path(files.town).parent_path() / L"town copy.max").wstring();

    host::test::QueueSaveFileAnswer(L"");
    RightClick(L"&File/&Save As...");
    auto asked = host::test::UiRequests(RequestKind::SaveFile);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, L"Save Reference " + std::wstring(town->GetName()) + L" As...");
    EXPECT_EQ(asked[0].folder, window->editFileName->text().toStdWString());
    EXPECT_EQ(asked[0].folder, files.town);
    EXPECT_EQ(asked[0].parameters, L"3ds Max (*.max);;All Files (*.*)");
    EXPECT_FALSE(std::filesystem::exists(copy));

    host::test::QueueSaveFileAnswer(copy);
    RightClick(L"&File/&Save As...");
    EXPECT_TRUE(std::filesystem::exists(copy));
    const wchar_t* kept = Block(town)->GetStr(kHelperFileName, 0, 0);
    EXPECT_EQ(std::wstring(kept ? kept : L""), files.town);
}

// ---- Select Nodes and Show Duplicated Names -----------------------------------------------------

TEST_F(ContextMenu, SelectNodesSelectsTheContentInOneUndoStep) {
    INode* town = Load(files.town);
    INode* off = Load(files.twins, L"", false);
    Open();
    SelectOnly(town);
    const int entries = host::test::UndoEntryCount();
    RightClick(L"&Select Nodes");
    INodeTab selected;
    ip->GetSelNodeTab(selected);
    std::vector<INode*> got;
    for (int i = 0; i < selected.Count(); ++i)
        got.push_back(selected[i]);
    std::vector<INode*> content = Content(town);
    std::sort(got.begin(), got.end());
    std::sort(content.begin(), content.end());
    EXPECT_EQ(got, content);
    ASSERT_EQ(host::test::UndoEntryCount(), entries + 1);
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"Torvane Parameter Change"));

    // A reference without nodes clears the selection, outside the undo system.
    SelectOnly(off);
    const int later = host::test::UndoEntryCount();
    RightClick(L"&Select Nodes");
    EXPECT_EQ(ip->GetSelNodeCount(), 0);
    EXPECT_EQ(host::test::UndoEntryCount(), later);
}

TEST_F(ContextMenu, ShowDuplicatedNamesListsThemOrSaysThereAreNone) {
    INode* twins = Load(files.twins);
    INode* town = Load(files.town);
    Open();
    SelectOnly(twins);
    host::test::QueueDialogAnswer(IDD_DUPLICATED_NAMES,
                                  {{host::ui::DialogAction::Type::Command, IDC_OK}});
    RightClick(L"Show &Duplicated Names");
    const auto dialogs = host::test::UiRequests(RequestKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, 131);

    SelectOnly(town);
    host::test::QueueMessageBoxAnswer(kOk);
    RightClick(L"Show &Duplicated Names");
    const auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"There are no duplicated names in this reference.");
    EXPECT_EQ(boxes[0].caption, L"Duplicated Names");
}

} // namespace
