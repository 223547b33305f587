// The tool buttons' icons: the host's icon system first, then the installed PNG files of the
// theme that matches the window ("Light" for a light window, "Dark" for a dark one) before the
// other, with exactly the sizes present.
#include "ui_fixture.h"

#include "qt/qthelpers.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "ui/TorvanesQtManager.h"
#include "ui/hostwidgets.h"
#include "ui/themedicons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QToolButton>

namespace {

using uitest::ManagerTest;

const char* const kNames[] = {"Add", "Reload", "Remove", "Reset", "Duplicate", "Merge"};
const char* const kThemes[] = {"Dark", "Light"};
const int kEdges[] = {16, 20, 24, 30, 36, 48};

// The palettes of a light and of a dark window.
const QPalette& LightWindow() {
    static const QPalette palette(QColor(240, 240, 240));
    return palette;
}
const QPalette& DarkWindow() {
    static const QPalette palette(QColor(68, 68, 68));
    return palette;
}

TEST(InstalledIcons, All72FilesArePngsOfTheirEdge) {
    int found = 0;
    for (const char* theme : kThemes)
        for (const char* name : kNames)
            for (const int edge : kEdges) {
                const QString path = QStringLiteral("%1/UI_ln/Icons/%2/Torvanes/%3_%4.png")
                                         .arg(QStringLiteral(TORVANES_HOST_ROOT), theme, name)
                                         .arg(edge);
                const QImage image(path, "PNG");
                EXPECT_FALSE(image.isNull()) << path.toStdString();
                EXPECT_EQ(image.size(), QSize(edge, edge)) << path.toStdString();
                found += image.isNull() ? 0 : 1;
            }
    EXPECT_EQ(found, 72);
}

// The host's folder (directory 20) pointed at a folder of the test's own.
class ThemedIcons : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        saved = ip->GetDir(APP_MAXROOT_DIR);
        root = QString::fromStdWString(host::PrivateTempDir()) + QStringLiteral("/maxroot");
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        host::SetDir(APP_MAXROOT_DIR, WStr(root.toStdWString().c_str()));
    }
    void TearDown() override {
        host::SetDir(APP_MAXROOT_DIR, saved);
        QDir(root).removeRecursively();
        ManagerTest::TearDown();
    }
    // Writes a one-coloured PNG for theme, name and edge.
    void Install(const char* theme, const char* name, int edge, QColor colour) {
        const QString dir = root + QStringLiteral("/UI_ln/Icons/%1/Torvanes").arg(theme);
        QDir().mkpath(dir);
        QImage image(edge, edge, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(dir + QStringLiteral("/%1_%2.png").arg(name).arg(edge)));
    }
    QColor ColourAt(const QIcon& icon, int edge) {
        return icon.pixmap(QSize(edge, edge)).toImage().pixelColor(edge / 2, edge / 2);
    }
    WStr saved;
    QString root;
};

TEST_F(ThemedIcons, TheHostsIconSystemIsAskedFirst) {
    Install("Dark", "Add", 20, Qt::red);
    Install("Light", "Add", 20, Qt::blue);
    EXPECT_FALSE(LoadThemedIcon(QStringLiteral("Add"), LightWindow()).isNull());
    LoadThemedIcon(QStringLiteral("Merge"), DarkWindow());
    EXPECT_EQ(host::test::HostIconRequests(),
              (std::vector<std::wstring>{L"Torvanes/Add", L"Torvanes/Merge"}));
}

TEST(ThemedIconPalettes, LightAndDarkWindowsAreToldApart) {
    EXPECT_TRUE(IsLightPalette(LightWindow()));
    EXPECT_FALSE(IsLightPalette(DarkWindow()));
    EXPECT_TRUE(IsLightPalette(QPalette(Qt::white)));
    EXPECT_FALSE(IsLightPalette(QPalette(Qt::black)));
}

// With both themes installed, the window's own theme gives all the sizes it has and none of the
// other's.
TEST_F(ThemedIcons, TheThemeOfTheWindowWins) {
    for (const int edge : {16, 24})
        Install("Dark", "Reload", edge, Qt::red);
    for (const int edge : {20, 48})
        Install("Light", "Reload", edge, Qt::blue);
    const struct {
        const char* window;
        const QPalette& palette;
        QList<QSize> sizes;
        QColor colour;
    } cases[] = {{"light", LightWindow(), {{20, 20}, {48, 48}}, Qt::blue},
                 {"dark", DarkWindow(), {{16, 16}, {24, 24}}, Qt::red}};
    for (const auto& c : cases) {
        const QIcon icon = LoadThemedIcon(QStringLiteral("Reload"), c.palette);
        EXPECT_EQ(icon.availableSizes(), c.sizes) << c.window;
        EXPECT_EQ(ColourAt(icon, c.sizes.front().width()), c.colour) << c.window;
    }
}

// Without files of the window's theme, the other theme's are used.
TEST_F(ThemedIcons, TheOtherThemeStandsInForAMissingOne) {
    for (const int edge : {20, 48})
        Install("Light", "Merge", edge, Qt::blue);
    Install("Dark", "Add", 20, Qt::red); // another icon's file changes nothing
    const QIcon forDark = LoadThemedIcon(QStringLiteral("Merge"), DarkWindow());
    EXPECT_EQ(forDark.availableSizes(), (QList<QSize>{{20, 20}, {48, 48}}));
    EXPECT_EQ(ColourAt(forDark, 20), QColor(Qt::blue));
    const QIcon forLight = LoadThemedIcon(QStringLiteral("Add"), LightWindow());
    EXPECT_EQ(forLight.availableSizes(), (QList<QSize>{{20, 20}}));
    EXPECT_EQ(ColourAt(forLight, 20), QColor(Qt::red));
}

// The window's tool buttons take the theme of the window's palette: the application's (the
// host's colour theme) when the window is made, and its own when that changes.
TEST_F(ThemedIcons, ToolButtonsMatchTheirWindow) {
    Install("Dark", "Add", 20, Qt::red);
    Install("Light", "Add", 20, Qt::blue);
    const QPalette host = QApplication::palette();
    const struct {
        const char* window;
        const QPalette& palette;
        QColor colour;
    } cases[] = {{"light", LightWindow(), Qt::blue}, {"dark", DarkWindow(), Qt::red}};
    for (const auto& c : cases) {
        QApplication::setPalette(c.palette);
        TorvanesQtManager manager(HostMainWidget());
        EXPECT_EQ(ColourAt(manager.buttonAdd->icon(), 20), c.colour) << c.window;
        QApplication::setPalette(host);
    }
    TorvanesQtManager manager(HostMainWidget());
    manager.setPalette(DarkWindow());
    EXPECT_EQ(ColourAt(manager.buttonAdd->icon(), 20), QColor(Qt::red)) << "turned dark";
    manager.setPalette(LightWindow());
    EXPECT_EQ(ColourAt(manager.buttonAdd->icon(), 20), QColor(Qt::blue)) << "turned light";
}

TEST_F(ThemedIcons, NoFilesGiveAnEmptyIconAndAButtonWithoutImage) {
    EXPECT_TRUE(LoadThemedIcon(QStringLiteral("Reset"), LightWindow()).isNull());
    host::SetDir(APP_MAXROOT_DIR, WStr(L""));
    Install("Dark", "Reset", 20, Qt::red);
    EXPECT_TRUE(LoadThemedIcon(QStringLiteral("Reset"), DarkWindow()).isNull())
        << "no installation folder";
    host::SetDir(APP_MAXROOT_DIR, WStr(root.toStdWString().c_str()));
    TorvanesQtManager manager(HostMainWidget());
    EXPECT_TRUE(manager.buttonAdd->icon().isNull());
    EXPECT_FALSE(manager.buttonReset->icon().isNull());
}

} // namespace
