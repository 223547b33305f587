// The manager's picture, as a reviewer opens it: the PNG with the table filled and one row
// selected, and its structure file, compared with the expected one line by line.
#include "ui_fixture.h"

#include "qt/windowimage.h"
#include "ui/TorvanesQtManager.h"

#include <QFile>
#include <QFrame>
#include <QImage>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>

#include <iostream>

namespace {

using uitest::ManagerTest;

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Pixels of the rectangle that differ from its corner (the button's own background).
int MarkedPixels(const QImage& image, const QRect& rect) {
    const QRgb background = image.pixel(rect.topLeft());
    int marked = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            marked += image.pixel(x, y) != background ? 1 : 0;
    return marked;
}

TEST_F(ManagerTest, PictureWithTheTableFilledAndOneRowSelected) {
    AddRef({.name = L"street", .fileName = L"C:/refs/street.max"});
    INode* block = Dummy(L"Block");
    AddRef({.name = L"corner",
            .fileName = L"C:/refs/corner.max",
            .proxyFileName = L"C:/refs/corner_proxy.max",
            .proxyViewport = 1,
            .selected = 1,
            .parent = block});
    AddRef({.name = L"lamp", .fileName = L"C:/refs/lamp.max", .active = 0});
    Open();
    const QString file = Artefacts() + QStringLiteral("/manager.png");
    ASSERT_TRUE(host::qt::SaveWindowImage(window, file));
    std::cout << "picture of the manager: " << file.toStdString() << "\n";

    const QString expected = ReadText(QStringLiteral(TORVANES_TESTS_DIR) +
                                      QStringLiteral("/ui/expected/manager.png.structure.txt"));
    const QString actual = ReadText(file + QStringLiteral(".structure.txt"));
    ASSERT_FALSE(expected.isEmpty());
    const QStringList want = expected.split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
        EXPECT_EQ(got.value(i).toStdString(), want.value(i).toStdString()) << "line " << i + 1;

    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window->size() * window->devicePixelRatio());
    EXPECT_GT(MarkedPixels(image, image.rect()), image.width() * image.height() / 10)
        << "a blank picture";
    const qreal ratio = window->devicePixelRatio();
    for (QToolButton* button :
         {window->buttonAdd, window->buttonReload, window->buttonRemove, window->buttonReset,
          window->buttonDuplicate, window->buttonMerge}) {
        const QRect rect(button->mapTo(window, QPoint(0, 0)) * ratio, button->size() * ratio);
        EXPECT_GT(MarkedPixels(image, rect), 20) << button->toolTip().toStdString();
    }
}

} // namespace
