// Headless, a modal dialog or popup opened outside the seams is rejected as soon as its loop
// runs and recorded as unanswered, so that a missed seam fails instead of hanging.
#include "qt/qtbridge.h"
#include "sdk/uirecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace {

using host::ui::RequestKind;

class SafetyNet : public ::testing::Test {
protected:
    void SetUp() override {
        host::qt::Application();
        host::test::ClearUi();
    }
    void TearDown() override { host::test::ClearUi(); }
};

TEST_F(SafetyNet, RejectsAModalDialogAndRecordsIt) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Stray Question"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    // Should the net fail, the box still ends, with an answer the test refuses.
    QTimer::singleShot(10000, &box, [&] { box.done(12345); });
    EXPECT_NE(box.exec(), 12345);
    EXPECT_FALSE(box.isVisible());
    const auto stray = host::test::UiRequests(RequestKind::UnexpectedWindow);
    ASSERT_EQ(stray.size(), 1u);
    EXPECT_EQ(stray[0].text, L"QMessageBox");
    EXPECT_EQ(stray[0].caption, L"Stray Question");
    EXPECT_EQ(host::test::UnansweredCount(), 1);
}

TEST_F(SafetyNet, ClosesAPopupMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("&Open"));
    QTimer::singleShot(10000, &menu, [&] { menu.close(); });
    EXPECT_EQ(menu.exec(QPoint(5, 5)), nullptr);
    EXPECT_EQ(host::test::UiRequests(RequestKind::UnexpectedWindow).size(), 1u);
}

TEST_F(SafetyNet, LeavesModelessWindowsAlone) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Modeless"));
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(host::test::UiLog().empty());
}

} // namespace
