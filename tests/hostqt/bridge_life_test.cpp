// The bridge's application and main window: nothing starts Qt before a window is asked for; then
// one application on the offscreen platform and one hidden main window of 1920 x 1080, whose
// children go with it when the host ends.
#include "qt/qtbridge.h"
#include "qt/windowimage.h"
#include "sdk/mxs.h"
#include "sdk/tempdir.h"
#include "sdk/textconv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <cstdlib>

namespace {

TEST(QtBridgeLife, StartsOnFirstUseAndEndsWithItsWindows) {
    // Looking for windows starts nothing.
    ASSERT_FALSE(host::qt::Started());
    EXPECT_EQ(host::qt::FindVisibleWindow(QStringLiteral("Torvanes")), nullptr);
    EXPECT_EQ(host::qt::SaveAllWindowImages(QStringLiteral("/nonexistent")), 0);
    const Primitive* save = host::FindPrimitive(L"hostSaveWindowImage");
    ASSERT_NE(save, nullptr);
    maxscript::Args args;
    args.positional = {maxscript::Value::String(L"Torvanes"), maxscript::Value::String(L"x.png")};
    EXPECT_FALSE(save->Call(args).ToBool());
    EXPECT_FALSE(host::qt::Started());

    // The test runs without a runtime folder: the bridge gives Qt the host's private one.
    QWidget* main = host::qt::MainWindow();
    ASSERT_TRUE(host::qt::Started());
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtimeDir, nullptr);
    EXPECT_EQ(std::string(runtimeDir), host::ToUtf8(host::PrivateTempDir()));
    EXPECT_EQ(main, host::qt::MainWindow());
    EXPECT_EQ(main->size(), QSize(1920, 1080));
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(host::qt::Application(), qApp);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    QPointer<QDialog> child = new QDialog(main);
    child->show();
    host::qt::Shutdown();
    EXPECT_TRUE(child.isNull());
    EXPECT_FALSE(host::qt::Started());
}

} // namespace
