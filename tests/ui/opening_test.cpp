// Opening the manager and keeping its table in step with the scene: the primitive, the refresh
// that the plug-in and the host's notifications ask for, the static interface's questions and
// the host's shut-down.
#include "ui_fixture.h"

#include "helper/TorvanesInterface.h"
#include "maxscript/maxscript.h"
#include "sdk/inode.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "ui/TorvanesManager.h"
#include "ui/TorvanesQtManager.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTableWidget>

#include <filesystem>

namespace {

using uitest::ManagerTest;
using uitest::Names;
using uitest::RefSpec;

int ManagerWindows() {
    int count = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<TorvanesQtManager*>(w)) ++count;
    return count;
}

TEST_F(ManagerTest, OpeningTwiceGivesOneWindowAndStoresItsGeometryFirst) {
    Open();
    TorvanesQtManager* first = window;
    window->resize(610, 390);
    window->move(15, 25);
    scripts->Clear();
    Open();
    EXPECT_EQ(window, first);
    EXPECT_EQ(ManagerWindows(), 1);
    const std::vector<std::wstring> writes = IniWrites();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_NE(writes[0].find(L"\"DlgSizeX\" \"610\""), std::wstring::npos);
    EXPECT_NE(writes[3].find(L"\"DlgPosY\" \"25\""), std::wstring::npos);
    EXPECT_EQ(window->size(), QSize(610, 390));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(IsManagerWindowVisible());
}

TEST_F(ManagerTest, AnArgumentIsRefusedAndLeavesTheWindowAlone) {
    Open();
    window->hide();
    for (const wchar_t* call : {L"OpenTorvanesManager 1", L"OpenTorvanesManager \"a\" \"b\""}) {
        try {
            maxscript::Execute(call);
            ADD_FAILURE() << "no error";
        } catch (const maxscript::ScriptError& e) {
            EXPECT_EQ(
                e.Text().rfind(L"-- Argument count error: OpenTorvanesManager wanted 0, got ", 0),
                0u);
        }
    }
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ManagerTest, RefreshWhileHiddenChangesNothing) {
    AddRef({.name = L"street"});
    Open();
    window->hide();
    AddRef({.name = L"corner"});
    QSignalSpy rebuilds(table->model(), &QAbstractItemModel::rowsInserted);
    RefreshIfVisible();
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(rebuilds.count(), 0);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_FALSE(window->isVisible());
    // The next show rebuilds before anything reads the rows.
    Open();
    EXPECT_EQ(table->rowCount(), 2);
}

TEST_F(ManagerTest, TheStaticInterfacesQuestionsFollowTheWindow) {
    Open();
    EXPECT_TRUE(IsManagerWindowVisible());
    CloseManagerWindow();
    EXPECT_FALSE(IsManagerWindowVisible());
    EXPECT_FALSE(window->notificationsRegistered);
    // Closing a closed window does nothing, not even a write of its geometry.
    scripts->Clear();
    CloseManagerWindow();
    EXPECT_TRUE(IniWrites().empty());
}

TEST_F(ManagerTest, TheStaticInterfaceAsksTheWindow) {
    EXPECT_EQ(Run(L"Torvanes.IsManagerOpen()"), L"false");
    EXPECT_EQ(Run(L"Torvanes.CloseManager()"), L"OK");
    Run(L"Torvanes.OpenManager()");
    EXPECT_EQ(Run(L"Torvanes.IsManagerOpen()"), L"true");
    Run(L"Torvanes.CloseManager()");
    EXPECT_EQ(Run(L"Torvanes.IsManagerOpen()"), L"false");
    EXPECT_FALSE(ManagerWindow->isVisible());
}

TEST_F(ManagerTest, ShutDownStoresTheGeometryOfAnOpenWindowOnly) {
    Open();
    window->resize(700, 380);
    window->move(12, 34);
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    EXPECT_EQ(Ini(L"DlgSizeX"), 700);
    EXPECT_EQ(Ini(L"DlgPosY"), 34);

    window->setWindowState(Qt::WindowMinimized);
    window->resize(600, 360);
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    EXPECT_EQ(Ini(L"DlgSizeX"), 700);
    window->showNormal();

    window->hide(); // stores what it has
    const std::optional<int> stored = Ini(L"DlgSizeX");
    window->resize(500, 350);
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    EXPECT_EQ(Ini(L"DlgSizeX"), stored);
}

// ---- The table follows the scene while the window is shown -------------------------------------

// Two references to the town in a file of their own, and two in the scene.
class SceneChanges : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        files = MakeReferencedFiles();
        other = std::filesystem::path(files.town).parent_path().wstring() + L"/shot.max";
        maxscript::SetGlobal(L"townScene", maxscript::Value::String(files.town));
        AddRef({.name = L"alpha", .fileName = files.town.c_str()});
        AddRef({.name = L"beta", .fileName = files.town.c_str(), .active = 0});
        Run(L"saveMaxFile \"" + other + L"\"");
        Run(L"resetMaxFile #noPrompt");
        AddRef({.name = L"street", .fileName = files.town.c_str(), .selected = 1});
        INode* block = Dummy(L"Block");
        AddRef({.name = L"corner",
                .fileName = files.town.c_str(),
                .proxyFileName = files.townProxy.c_str(),
                .proxyViewport = 1,
                .parent = block});
        Open();
        ASSERT_EQ(table->rowCount(), 2);
    }
    void ExpectRowsFollowTheScene() {
        EXPECT_EQ(Names(window->rowNodes), Names(HelperNodesInOrder()));
        std::vector<std::wstring> shown = RowTexts(0);
        EXPECT_EQ(shown, Names(HelperNodesInOrder()));
    }
    uitest::ReferencedFiles files;
    std::wstring other;
};

TEST_F(SceneChanges, AParameterSetByScript) {
    Run(L"(getNodeByName \"corner\").Active = false");
    ExpectRowsFollowTheScene();
    EXPECT_EQ(RowTexts(1), (std::vector<std::wstring>{L"Yes", L"No"}));
    Run(L"(getNodeByName \"street\").UseProxyInRender = true");
    EXPECT_EQ(RowTexts(3), (std::vector<std::wstring>{L"Yes", L"No"}));
}

TEST_F(SceneChanges, ASceneReset) {
    Run(L"resetMaxFile #noPrompt");
    ExpectRowsFollowTheScene();
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(SceneChanges, AFileOpened) {
    Run(L"loadMaxFile \"" + other + L"\" quiet:true");
    ExpectRowsFollowTheScene();
    EXPECT_EQ(RowTexts(0), (std::vector<std::wstring>{L"alpha", L"beta"}));
}

TEST_F(SceneChanges, AFileMerged) {
    Run(L"mergeMaxFile \"" + other + L"\" quiet:true");
    ExpectRowsFollowTheScene();
    EXPECT_EQ(table->rowCount(), 4);
}

struct OperationCase {
    const char* name;
    const wchar_t* script;
    int rows;
};

void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneOperations : public SceneChanges, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(SceneOperations, TheTableFollows) {
    Run(GetParam().script);
    ExpectRowsFollowTheScene();
    EXPECT_EQ(table->rowCount(), GetParam().rows);
    const Tab<INode*> all = GetAllTorvanes();
    std::vector<INode*> listed(all.Addr(0), all.Addr(0) + all.Count());
    EXPECT_EQ(Names(window->rowNodes), Names(listed));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SceneOperations,
    ::testing::Values(OperationCase{"AddTorvane", L"Torvanes.AddTorvane townScene", 3},
                      OperationCase{"NodeDeleted", L"delete (getNodeByName \"corner\")", 1},
                      OperationCase{"HelperRenamed", L"(getNodeByName \"corner\").name = \"yard\"",
                                    2},
                      OperationCase{"DuplicateTorvanes", L"Torvanes.DuplicateTorvanes #(1, 2)", 4},
                      OperationCase{"RemoveAllTorvanes", L"Torvanes.RemoveAllTorvanes()", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A shot of many references to the same files (one of them with two nodes of one name).
class ManyReferencesShown : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        files = MakeReferencedFiles();
        maxscript::SetGlobal(L"townScene", maxscript::Value::String(files.town));
        maxscript::SetGlobal(L"twinsScene", maxscript::Value::String(files.twins));
        // Nodes of one name are the point here: their warning stays away.
        ip->SetQuietMode(TRUE);
        Run(L"for i = 1 to 3 do (Torvanes.AddTorvane townScene; Torvanes.AddTorvane twinsScene)");
        Open();
        ASSERT_EQ(table->rowCount(), 6);
    }
    void TearDown() override {
        ip->SetQuietMode(FALSE);
        ManagerTest::TearDown();
    }
    uitest::ReferencedFiles files;
};

// An operation over every reference rebuilds the table once, when it ends, and the table is
// the one a fresh fill gives.
TEST_F(ManyReferencesShown, AnOperationOverAllRebuildsTheTableOnceAtItsEnd) {
    QSignalSpy rebuilds(table->model(), &QAbstractItemModel::rowsInserted);
    for (const wchar_t* script : {L"Torvanes.ReloadTorvanes #(1, 2, 3, 4, 5, 6)",
                                  L"Torvanes.ResetTorvanes #(6, 5, 4, 3, 2, 1)"}) {
        SCOPED_TRACE(QString::fromWCharArray(script).toStdString());
        rebuilds.clear();
        Run(script);
        EXPECT_EQ(rebuilds.count(), 1);
        EXPECT_EQ(Names(window->rowNodes), Names(HelperNodesInOrder()));
        EXPECT_EQ(RowTexts(0), Names(HelperNodesInOrder()));
        EXPECT_EQ(RowTexts(0), (std::vector<std::wstring>{L"town", L"twins", L"town001",
                                                          L"twins001", L"town002", L"twins002"}));
    }
}

// The saved shot opened again loads every reference, and the table lists them all.
TEST_F(ManyReferencesShown, TheShotOpenedAgainListsEveryReference) {
    const std::wstring shot =
        std::filesystem::path(files.town).parent_path().wstring() + L"/shot.max";
    Run(L"saveMaxFile \"" + shot + L"\"");
    Run(L"resetMaxFile #noPrompt");
    EXPECT_EQ(table->rowCount(), 0);
    Run(L"loadMaxFile \"" + shot + L"\" quiet:true");
    EXPECT_EQ(Names(window->rowNodes), Names(HelperNodesInOrder()));
    EXPECT_EQ(RowTexts(0), (std::vector<std::wstring>{L"town", L"twins", L"town001", L"twins001",
                                                      L"town002", L"twins002"}));
    EXPECT_EQ(Run(L"(getNodeByName \"Tower\" all:true).count"), L"3");
}

// Before the first opening there is no window, and nothing makes one (a process of its own).
TEST_F(ManagerTest, EntryPointsBeforeTheFirstOpeningDoNothing) {
    ASSERT_EQ(ManagerWindow, nullptr) << "runs in a process of its own";
    RefreshIfVisible();
    SaveGeometryOnNotify(nullptr, nullptr);
    CloseManagerWindow();
    EXPECT_FALSE(IsManagerWindowVisible());
    EXPECT_EQ(ManagerWindow, nullptr);
    EXPECT_EQ(ManagerWindows(), 0);
    EXPECT_TRUE(IniWrites().empty());
}

} // namespace
