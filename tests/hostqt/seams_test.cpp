// The seams headless: each Qt call is recorded with what the user would see, answered from the
// recorder's queues, and starts or opens nothing.
#include "qt/qtbridge.h"
#include "qt/qtseams.h"
#include "sdk/sceneevents.h"
#include "sdk/uirecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QUrl>

namespace {

using host::ui::RequestKind;

class Seams : public ::testing::Test {
protected:
    void SetUp() override {
        host::qt::Application();
        host::test::ClearUi();
        host::test::SetFailWhenUnanswered(true);
        owner.setWindowTitle(QStringLiteral("Torvanes"));
    }
    void TearDown() override {
        host::test::SetFailWhenUnanswered(false);
        host::test::ClearUi();
    }
    QDialog owner;
};

TEST_F(Seams, QuestionAndWarningAreYesNoBoxesWithNoAsDefault) {
    host::test::QueueMessageBoxAnswer(6);
    host::test::QueueMessageBoxAnswer(7);
    QWidget child(&owner);
    EXPECT_EQ(host::qt::AskYesNo(&child, QMessageBox::Question, QStringLiteral("Remove Reference"),
                                 QStringLiteral("Sure?")),
              QMessageBox::Yes);
    EXPECT_EQ(host::qt::AskYesNo(&owner, QMessageBox::Warning, QStringLiteral("Merge"),
                                 QStringLiteral("Proxies?")),
              QMessageBox::No);
    const auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, L"Remove Reference");
    EXPECT_EQ(boxes[0].text, L"Sure?");
    EXPECT_EQ(boxes[0].style, 0x124u);
    EXPECT_EQ(boxes[0].ownerTitle, L"Torvanes"); // the window of the parent widget
    EXPECT_EQ(boxes[1].style, 0x134u);
    // Unanswered, the test fails instead of taking the default.
    EXPECT_THROW(
        host::qt::AskYesNo(&owner, QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x")),
        host::ui::RecorderError);
}

TEST_F(Seams, FileDialogsAnswerThePathAsChosen) {
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Path(L"C:/scenes/a b.max"));
    host::test::QueueSaveFileAnswer(L"/out/c.max");
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Cancel());
    const QString filter = QStringLiteral("3ds Max (*.max);;All Files (*.*)");
    EXPECT_EQ(host::qt::GetOpenFileName(&owner, QStringLiteral("Select Reference File"),
                                        QStringLiteral("/s/old.max"), filter),
              QStringLiteral("C:/scenes/a b.max"));
    EXPECT_EQ(host::qt::GetSaveFileName(&owner, QStringLiteral("Save"), QString(), filter),
              QStringLiteral("/out/c.max"));
    EXPECT_TRUE(host::qt::GetOpenFileName(nullptr, QString(), QString(), filter).isEmpty());
    const auto& log = host::test::UiLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, RequestKind::OpenFile);
    EXPECT_EQ(log[0].caption, L"Select Reference File");
    EXPECT_EQ(log[0].folder, L"/s/old.max");
    EXPECT_EQ(log[0].parameters, filter.toStdWString());
    EXPECT_EQ(log[1].kind, RequestKind::SaveFile);
    EXPECT_TRUE(log[2].ownerTitle.empty());
}

TEST_F(Seams, MenuChoiceRunsItsSlotBeforeTheMenuReturns) {
    auto* menu = new QMenu(&owner);
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open"));
    file->addSeparator();
    QAction* save = file->addAction(QStringLiteral("&Save As..."));
    save->setEnabled(false);
    QAction* select = menu->addAction(QStringLiteral("&Select Nodes"));
    QPointer<QMenu> alive = menu;
    bool menuAliveInSlot = false;
    QObject::connect(open, &QAction::triggered, [&] { menuAliveInSlot = !alive.isNull(); });
    QAction* heard = nullptr;
    QObject::connect(menu, &QMenu::triggered, [&](QAction* a) { heard = a; });

    host::test::QueueMenuAnswer(L"&File/&Open");
    host::test::QueueMenuAnswer(L"");
    EXPECT_EQ(host::qt::ExecMenu(menu, QPoint(10, 10)), open);
    EXPECT_TRUE(menuAliveInSlot);
    EXPECT_EQ(heard, open);
    EXPECT_EQ(host::qt::ExecMenu(menu, QPoint(10, 10)), nullptr);

    host::test::QueueMenuAnswer(L"&File/&Save As...");
    EXPECT_THROW(host::qt::ExecMenu(menu, QPoint()), host::ui::RecorderError);

    const auto menus = host::test::UiRequests(RequestKind::Menu);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].ownerTitle, L"Torvanes");
    ASSERT_EQ(menus[0].menu.size(), 2u);
    EXPECT_EQ(menus[0].menu[0].text, L"&File");
    ASSERT_EQ(menus[0].menu[0].entries.size(), 3u);
    EXPECT_TRUE(menus[0].menu[0].entries[1].separator);
    EXPECT_FALSE(menus[0].menu[0].entries[2].enabled);
    EXPECT_EQ(menus[0].menu[1].text, select->text().toStdWString());
    delete menu;
}

TEST_F(Seams, OutsideCallsAreRecordedWithTheirArgumentLists) {
    EXPECT_TRUE(host::qt::StartDetached(QStringLiteral("/max/3dsmax.exe"),
                                        {QStringLiteral("/s/a \"b\".max")}, QString()));
    EXPECT_TRUE(host::qt::OpenUrl(QUrl(QStringLiteral("https://example.org/docs"))));
    EXPECT_TRUE(host::qt::RevealFile(QStringLiteral("/s/a b.max")));
    const auto& log = host::test::UiLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, RequestKind::StartProcess);
    EXPECT_EQ(log[0].text, L"/max/3dsmax.exe");
    EXPECT_EQ(log[0].arguments, std::vector<std::wstring>{L"/s/a \"b\".max"});
    EXPECT_EQ(log[0].folder, L"");
    EXPECT_EQ(log[1].kind, RequestKind::OpenUrl);
    EXPECT_EQ(log[1].text, L"https://example.org/docs");
    EXPECT_EQ(log[2].kind, RequestKind::RevealFile);
    EXPECT_EQ(log[2].arguments, std::vector<std::wstring>{L"/s/a b.max"});
}

} // namespace

namespace {

// The host's idle point runs the windows' posted events, the deferred deletions among them, as
// its message loop would: a session of scripts, with no event loop of its own, keeps none of
// them.
TEST(IdlePoint, HandlesTheWindowsPostedEvents) {
    host::qt::Application();
    QPointer<QObject> closed = new QObject;
    closed->deleteLater();
    bool called = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&called] { called = true; }, Qt::QueuedConnection);
    ASSERT_FALSE(closed.isNull());
    ASSERT_FALSE(called);
    host::ProcessEvents();
    EXPECT_TRUE(closed.isNull()) << "deleted at the idle point";
    EXPECT_TRUE(called);
}

} // namespace
