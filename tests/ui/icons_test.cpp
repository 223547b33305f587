// The tool buttons' icons: the host's icon system first, then the installed PNG files, "Dark"
// before "Light", with exactly the sizes present.
#include "ui_fixture.h"

#include "qt/qthelpers.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "ui/TorvanesQtManager.h"
#include "ui/hostwidgets.h"
#include "ui/themedicons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QToolButton>

namespace {

using uitest::ManagerTest;

const char* const kNames[] = {"Add", "Reload", "Remove", "Reset", "Duplicate", "Merge"};
const char* const kThemes[] = {"Dark", "Light"};
const int kEdges[] = {16, 20, 24, 30, 36, 48};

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
    EXPECT_FALSE(LoadThemedIcon(QStringLiteral("Add")).isNull());
    LoadThemedIcon(QStringLiteral("Merge"));
    EXPECT_EQ(host::test::HostIconRequests(),
              (std::vector<std::wstring>{L"Torvanes/Add", L"Torvanes/Merge"}));
}

TEST_F(ThemedIcons, DarkFilesWinOverLight) {
    for (const int edge : {16, 24})
        Install("Dark", "Reload", edge, Qt::red);
    for (const int edge : kEdges)
        Install("Light", "Reload", edge, Qt::blue);
    const QIcon icon = LoadThemedIcon(QStringLiteral("Reload"));
    // Only the sizes the dark theme has; none of the light ones.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}}));
    EXPECT_EQ(ColourAt(icon, 16), QColor(Qt::red));
}

TEST_F(ThemedIcons, LightFilesAloneAreUsed) {
    for (const int edge : {20, 48})
        Install("Light", "Merge", edge, Qt::blue);
    Install("Dark", "Add", 20, Qt::red); // another icon's file changes nothing
    const QIcon icon = LoadThemedIcon(QStringLiteral("Merge"));
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{20, 20}, {48, 48}}));
    EXPECT_EQ(ColourAt(icon, 20), QColor(Qt::blue));
}

TEST_F(ThemedIcons, NoFilesGiveAnEmptyIconAndAButtonWithoutImage) {
    EXPECT_TRUE(LoadThemedIcon(QStringLiteral("Reset")).isNull());
    host::SetDir(APP_MAXROOT_DIR, WStr(L""));
    Install("Dark", "Reset", 20, Qt::red);
    EXPECT_TRUE(LoadThemedIcon(QStringLiteral("Reset")).isNull()) << "no installation folder";
    host::SetDir(APP_MAXROOT_DIR, WStr(root.toStdWString().c_str()));
    TorvanesQtManager manager(HostMainWidget());
    EXPECT_TRUE(manager.buttonAdd->icon().isNull());
    EXPECT_FALSE(manager.buttonReset->icon().isNull());
}

} // namespace
