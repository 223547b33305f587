// The manager's commands, each through its menu entry and its tool button: add, reload, remove,
// reset, duplicate and merge on the table's selection with their questions, and the entries of
// the other menus.
#include "ui_fixture.h"

#include "core/settings.h"
#include "records/RefNode.h"
#include "resources/resource.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"
#include "sdk/superclasses.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"
#include "ui/TorvanesQtAdvancedReset.h"
#include "ui/TorvanesQtManager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <fstream>
#include <iterator>

namespace {

using host::ui::DialogAction;
using host::ui::RequestKind;
using uitest::ManagerTest;
using uitest::Names;

constexpr int kYes = 6;
constexpr int kNo = 7;

enum class Via { Menu, Button };

std::string Bytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window's reference commands, by menu entry or by tool button.
class Commands : public ManagerTest, public ::testing::WithParamInterface<Via> {
public:
    void SetUp() override {
        ManagerTest::SetUp();
        files = MakeReferencedFiles();
        // The file with two nodes of one name would warn at every load.
        SetShowDuplicatedNamesWarning(0);
    }
    void Use(QAction* action, QToolButton* button) {
        ASSERT_TRUE(action->isEnabled());
        ASSERT_TRUE(button->isEnabled());
        if (GetParam() == Via::Menu)
            action->trigger();
        else
            QTest::mouseClick(button, Qt::LeftButton);
    }
    void Add() { Use(window->actionAdd, window->buttonAdd); }
    void Reload() { Use(window->actionReload, window->buttonReload); }
    void Remove() { Use(window->actionRemove, window->buttonRemove); }
    void Reset() { Use(window->actionReset, window->buttonReset); }
    void Duplicate() { Use(window->actionDuplicate, window->buttonDuplicate); }
    void Merge() { Use(window->actionMerge, window->buttonMerge); }
    // Selects exactly these rows by clicks, the first plain and the others with Ctrl.
    void Select(const std::vector<int>& rows) {
        table->clearSelection();
        for (std::size_t i = 0; i < rows.size(); ++i)
            ClickRow(rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        ASSERT_EQ(SelectedRows().size(), rows.size());
    }
    std::vector<host::ui::Request> Boxes() {
        return host::test::UiRequests(RequestKind::MessageBox);
    }
    uitest::ReferencedFiles files;
};

struct Question {
    const char* name;
    void (Commands::*command)();
    std::wstring title;
    std::wstring text;
};

// ---- Add --------------------------------------------------------------------------------------

TEST_P(Commands, AddOneFileThreeFilesOrNone) {
    INode* earlier = Load(files.twins);
    Open();
    QSignalSpy rebuilds(table->model(), &QAbstractItemModel::rowsInserted);
    const std::filesystem::path town(files.town);
    const std::wstring folder = town.parent_path().wstring();

    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Cancel());
    Add();
    EXPECT_EQ(rebuilds.count(), 1) << "repopulated after a cancel too";
    EXPECT_EQ(HelperNodesInOrder(), (std::vector<INode*>{earlier}));

    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Path(files.town));
    Add();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(RowTexts(4), (std::vector<std::wstring>{files.twins, files.town}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(Content(HelperNodesInOrder()[1]).size(), 5u) << "loaded";

    host::test::QueueOpenFileAnswer(
        host::ui::OpenFileAnswer::Files(folder, {L"town.max", L"town_proxy.max", L"twins.max"}));
    SetIni(L"LastFileDir", 0);
    Add();
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3, 4})) << "only the new ones";
    EXPECT_EQ(SelectedFlags(), (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_EQ(HelperNodesInOrder(), ([&] {
                  std::vector<INode*> rows;
                  for (int r = 0; r < table->rowCount(); ++r)
                      rows.push_back(window->rowNodes[r]);
                  return rows;
              }()));
    WStr stored;
    ASSERT_TRUE(GetIniString(WStr(L"LastFileDir"), stored));
    EXPECT_EQ(std::wstring(stored.data()), folder);
    EXPECT_GE(rebuilds.count(), 3);
    EXPECT_EQ(host::test::UiRequests(RequestKind::OpenFile).size(), 3u);
}

// ---- Reload -----------------------------------------------------------------------------------

TEST_P(Commands, ReloadKeepsTheOverrides) {
    INode* town = Load(files.town);
    INode* other = Load(files.townProxy);
    Override(town);
    Open();
    Select({0});
    const std::uint64_t towerBefore = ContentNamed(town, L"Tower")->HostSerial();
    const std::uint64_t otherBefore = Content(other).front()->HostSerial();
    host::test::ClearUi();
    Reload();
    EXPECT_NE(ContentNamed(town, L"Tower")->HostSerial(), towerBefore) << "merged again";
    EXPECT_TRUE(HasOverrides(town));
    EXPECT_EQ(Content(other).front()->HostSerial(), otherBefore) << "not selected, not reloaded";
    const auto prompts = host::test::UiRequests(RequestKind::TempPrompt);
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back().text, L"Reload Successful");
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

// ---- The three questions ------------------------------------------------------------------

const Question kQuestions[] = {
    {"Remove", &Commands::Remove, L"Remove Reference",
     L"Are you sure you want to remove the selected references?, this operation can't be "
     L"undone."},
    {"Reset", &Commands::Reset, L"Reset Reference",
     L"Are you sure you want to reset the selected references?, this operation can't be "
     L"undone."},
    {"Merge", &Commands::Merge, L"Merge Reference",
     L"Are you sure you want to merge the selected references?, this operation can't be "
     L"undone."},
};

TEST_P(Commands, NoToAQuestionLeavesSceneTableAndFilesAlone) {
    for (const Question& q : kQuestions) {
        SCOPED_TRACE(q.name);
        host::test::ResetSceneForTest();
        INode* town = Load(files.town);
        Load(files.twins);
        Override(town);
        Open();
        Select({0});
        const std::vector<INode*> scene = SceneNodes();
        const std::vector<std::wstring> names = Names(scene);
        const auto rows = RowTexts(0);
        const std::string bytes = Bytes(files.town);
        host::test::ClearUi();
        host::test::QueueMessageBoxAnswer(kNo);
        (this->*q.command)();
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, q.title);
        EXPECT_EQ(boxes[0].text, q.text);
        EXPECT_EQ(boxes[0].style, 0x124u) << "a question, Yes and No, No the default";
        EXPECT_EQ(boxes[0].ownerTitle, L"Torvanes");
        EXPECT_EQ(SceneNodes(), scene);
        EXPECT_EQ(Names(SceneNodes()), names);
        EXPECT_TRUE(HasOverrides(town));
        EXPECT_EQ(RowTexts(0), rows);
        EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
        EXPECT_EQ(Bytes(files.town), bytes);
        window->hide();
    }
}

TEST_P(Commands, RemoveDeletesTheHelperNodesAndTheirContent) {
    INode* town = Load(files.town);
    INode* twins = Load(files.twins);
    INode* proxy = Load(files.townProxy);
    const std::vector<INode*> kept = Content(twins);
    std::vector<INode*> gone = Content(town);
    for (INode* node : Content(proxy))
        gone.push_back(node);
    Open();
    Select({2, 0});
    host::test::QueueMessageBoxAnswer(kYes);
    Remove();
    const std::vector<INode*> scene = SceneNodes();
    for (INode* node : gone)
        EXPECT_EQ(std::count(scene.begin(), scene.end(), node), 0);
    EXPECT_EQ(HelperNodesInOrder(), (std::vector<INode*>{twins}));
    EXPECT_EQ(Content(twins), kept);
    EXPECT_EQ(RowTexts(4), (std::vector<std::wstring>{files.twins}));
}

TEST_P(Commands, ResetDropsTheOverrides) {
    INode* town = Load(files.town);
    INode* other = Load(files.town);
    Override(town);
    Override(other);
    Open();
    Select({0});
    host::test::QueueMessageBoxAnswer(kYes);
    Reset();
    EXPECT_NE(ContentNamed(town, L"Base"), nullptr);
    EXPECT_EQ(ContentNamed(town, L"Base local"), nullptr);
    EXPECT_NE(ContentNamed(town, L"Tower")->GetWireColor(), 0x00123456u);
    EXPECT_TRUE(HasOverrides(other)) << "not selected";
    EXPECT_EQ(table->rowCount(), 2);
}

TEST_P(Commands, MergeKeepsTheContentAsPlainNodes) {
    INode* town = Load(files.town);
    INode* twins = Load(files.twins);
    Override(town);
    const std::vector<INode*> content = Content(town);
    Open();
    Select({0});
    host::test::QueueMessageBoxAnswer(kYes);
    Merge();
    EXPECT_EQ(HelperNodesInOrder(), (std::vector<INode*>{twins}));
    const std::vector<INode*> scene = SceneNodes();
    for (INode* node : content) {
        EXPECT_EQ(std::count(scene.begin(), scene.end(), node), 1) << node->GetName();
        EXPECT_EQ(GetRefNodeOf(node), nullptr) << node->GetName();
    }
    EXPECT_NE(ip->GetINodeByName(L"Base local"), nullptr);
    EXPECT_EQ(ip->GetINodeByName(L"Tower")->GetWireColor(), 0x00123456u);
    EXPECT_EQ(RowTexts(4), (std::vector<std::wstring>{files.twins}));
}

TEST_P(Commands, AProxyInTheViewportTurnsTheMergeQuestionIntoAWarning) {
    Load(files.town);
    INode* proxied = Load(files.town, files.townProxy, true, true);
    Open();
    Select({0, 1});
    host::test::QueueMessageBoxAnswer(kNo);
    Merge();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Merge References and Proxies");
    EXPECT_EQ(boxes[0].text,
              L"One or more selected references are used as Proxy in the viewport.\n\nThe Proxy "
              L"will be merged for those references, this action can't be undone.\n\nDo you want "
              L"to continue?");
    EXPECT_EQ(boxes[0].style, 0x134u) << "a warning, Yes and No, No the default";
    EXPECT_EQ(HelperNodesInOrder().size(), 2u);
    EXPECT_NE(ContentNamed(proxied, L"Block"), nullptr);
}

// ---- Duplicate --------------------------------------------------------------------------------

TEST_P(Commands, DuplicateCopiesInTableOrderWithTheOverrides) {
    INode* town = Load(files.town);
    Load(files.townProxy);
    Load(files.twins, L"", false);
    Override(town);
    Open();
    Select({2, 0}); // bottom up
    host::test::ClearUi();
    Duplicate();
    const std::vector<INode*> helpers = HelperNodesInOrder();
    ASSERT_EQ(helpers.size(), 5u);
    EXPECT_EQ(RowTexts(4), (std::vector<std::wstring>{files.town, files.townProxy, files.twins,
                                                      files.town, files.twins}));
    EXPECT_TRUE(HasOverrides(helpers[3])) << "the copy carries the overrides";
    EXPECT_TRUE(HasOverrides(town));
    EXPECT_EQ(Param(helpers[4], kHelperActive), 0);
    EXPECT_TRUE(Boxes().empty()) << "asks nothing";
}

// A helper linked under a dummy that came first is listed, and numbered, before the helpers made
// earlier at the root.
TEST_P(Commands, DuplicateFindsTheReferenceOfAHelperLinkedUnderADummy) {
    INode* square = Dummy(L"Square");
    Load(files.town);
    INode* linked = Load(files.twins, L"", false);
    square->AttachChild(linked);
    Open();
    ASSERT_EQ(RowTexts(4), (std::vector<std::wstring>{files.twins, files.town}));
    Select({0});
    Duplicate();
    std::vector<std::wstring> shown = RowTexts(4);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), files.twins), 2);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), files.town), 1);
}

// The table lists a helper wrapped by a modifier, which the list of references leaves out: the
// row below it is still duplicated by its own place in that list.
TEST_P(Commands, DuplicateFindsTheReferenceOfARowBelowAWrappedHelper) {
    INode* wrapped = Load(files.twins);
    Modifier* bend = static_cast<Modifier*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    ASSERT_TRUE(host::ui::AddModifier(wrapped, bend));
    Load(files.town);
    Load(files.townProxy);
    Open();
    ASSERT_EQ(table->rowCount(), 3);
    Select({1});
    Duplicate();
    EXPECT_EQ(RowTexts(4),
              (std::vector<std::wstring>{files.twins, files.town, files.townProxy, files.town}));
}

INSTANTIATE_TEST_SUITE_P(Both, Commands, ::testing::Values(Via::Menu, Via::Button),
                         [](const auto& info) {
                             return info.param == Via::Menu ? "MenuEntry" : "ToolButton";
                         });

// ---- Nothing selected -----------------------------------------------------------------------

TEST_F(ManagerTest, WithNothingSelectedTheCommandsAskNothingAndChangeNothing) {
    const uitest::ReferencedFiles files = MakeReferencedFiles();
    INode* town = Load(files.town);
    Override(town);
    Open();
    table->clearSelection();
    const std::vector<INode*> scene = SceneNodes();
    host::test::ClearUi();
    const std::pair<const char*, void (TorvanesQtManager::*)()> commands[] = {
        {"reload", &TorvanesQtManager::OnReloadPressed},
        {"remove", &TorvanesQtManager::OnRemovePressed},
        {"reset", &TorvanesQtManager::OnResetPressed},
        {"duplicate", &TorvanesQtManager::OnDuplicatePressed},
        {"merge", &TorvanesQtManager::OnMergePressed}};
    for (const auto& [name, slot] : commands) {
        (window->*slot)();
        EXPECT_TRUE(host::test::UiLog().empty()) << name;
        EXPECT_EQ(SceneNodes(), scene) << name;
        EXPECT_TRUE(HasOverrides(town)) << name;
    }
    for (QAction* a : {window->actionReload, window->actionRemove, window->actionReset,
                       window->actionDuplicate, window->actionMerge}) {
        a->trigger();
        EXPECT_EQ(SceneNodes(), scene);
    }
    EXPECT_TRUE(host::test::UiLog().empty());
}

// ---- The other menus ------------------------------------------------------------------------

TEST_F(ManagerTest, AdvancedResetTwiceGivesOneWindowInFront) {
    Open();
    window->actionAdvancedReset->trigger();
    TorvanesQtAdvancedReset* first = AdvancedResetWindow;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    window->actionAdvancedReset->trigger();
    EXPECT_EQ(AdvancedResetWindow, first);
    EXPECT_TRUE(first->isVisible());
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<TorvanesQtAdvancedReset*>(w) ? 1 : 0;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
}

TEST_F(ManagerTest, UncheckingTheDuplicatedNamesSwitchSilencesTheWarning) {
    const uitest::ReferencedFiles files = MakeReferencedFiles();
    Open();
    ASSERT_TRUE(window->actionShowDupNamesWarnings->isChecked());
    host::test::QueueDialogAnswer(IDD_DUPLICATED_NAMES, {{DialogAction::Type::Command, IDC_OK}});
    Load(files.twins);
    EXPECT_EQ(host::test::UiRequests(RequestKind::Dialog).size(), 1u) << "warned while on";

    window->actionShowDupNamesWarnings->trigger();
    EXPECT_FALSE(window->actionShowDupNamesWarnings->isChecked());
    EXPECT_EQ(Ini(L"HideDuplicatedNamesWarning"), 1);
    host::test::ClearUi();
    Load(files.twins);
    EXPECT_TRUE(host::test::UiRequests(RequestKind::Dialog).empty());

    window->actionShowDupNamesWarnings->trigger();
    EXPECT_EQ(Ini(L"HideDuplicatedNamesWarning"), 0);
}

// The user guide, installed beside the plug-in by the build.
TEST_F(ManagerTest, HelpOpensTheUserGuideBesideThePlugin) {
    Open();
    window->actionHelp->trigger();
    const auto pages = host::test::UiRequests(RequestKind::OpenUrl);
    ASSERT_EQ(pages.size(), 1u);
    const QString guide = QStringLiteral(TORVANES_PLUGIN_DIR "/TorvanesGuide.html");
    EXPECT_EQ(pages[0].text, L"file://" + guide.toStdWString());
    const QUrl opened(QString::fromStdWString(pages[0].text));
    EXPECT_TRUE(opened.isLocalFile());
    EXPECT_TRUE(QFileInfo(opened.toLocalFile()).isFile()) << pages[0].text;
}

TEST_F(ManagerTest, AboutShowsTheAboutBoxOverTheMainWindow) {
    Open();
    host::test::QueueDialogAnswer(IDD_ABOUT, {{DialogAction::Type::Command, IDC_OK}});
    window->actionAbout->trigger();
    const auto dialogs = host::test::UiRequests(RequestKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, 122);
    EXPECT_EQ(dialogs[0].owner, ip->GetMAXHWnd());
}

} // namespace
