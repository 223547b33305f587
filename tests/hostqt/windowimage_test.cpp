// Pictures of windows: the PNG is the window's own rendering, the structure file lists what a
// reviewer checks (texts, states, fixed sizes) without coordinates.
#include "qt/qtbridge.h"
#include "qt/windowimage.h"
#include "sdk/mxs.h"
#include "sdk/tempdir.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class WindowImage : public ::testing::Test {
protected:
    void SetUp() override {
        host::qt::Application();
        dialog.setWindowTitle(QStringLiteral("Sample/Window"));
        dialog.setMinimumSize(200, 150);
        auto* layout = new QVBoxLayout(&dialog);
        auto* bar = new QMenuBar(&dialog);
        layout->setMenuBar(bar);
        QMenu* menu = bar->addMenu(QStringLiteral("&File"));
        menu->addAction(QStringLiteral("&Open"))->setEnabled(false);
        menu->addSeparator();
        QAction* toggle = menu->addAction(QStringLiteral("&Warn"));
        toggle->setCheckable(true);
        toggle->setChecked(true);
        auto* button = new QToolButton(&dialog);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        button->setIcon(QIcon(red));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(28, 28);
        button->setToolTip(QStringLiteral("Add \"it\""));
        layout->addWidget(button);
        auto* group = new QGroupBox(QStringLiteral("Proxy"), &dialog);
        auto* groupLayout = new QVBoxLayout(group);
        auto* box = new QCheckBox(QStringLiteral("Active"), group);
        box->setCheckState(Qt::PartiallyChecked);
        groupLayout->addWidget(box);
        auto* edit = new QLineEdit(QStringLiteral("a.max"), group);
        edit->setEnabled(false);
        groupLayout->addWidget(edit);
        auto* hidden = new QLabel(QStringLiteral("hidden"), group);
        hidden->hide();
        layout->addWidget(group);
        auto* combo = new QComboBox(&dialog);
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        combo->setCurrentIndex(-1);
        layout->addWidget(combo);
        auto* table = new QTableWidget(2, 2, &dialog);
        table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("File")});
        table->setColumnWidth(0, 110);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("street")));
        table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("b.max")));
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->selectRow(1);
        layout->addWidget(table);
        dialog.show();
    }

    QDialog dialog;
};

TEST_F(WindowImage, StructureListsTheVisibleWidgetsInTreeOrder) {
    EXPECT_EQ(host::qt::WidgetStructure(&dialog).toStdString(),
              "QDialog title \"Sample/Window\" min 200x150\n"
              "  QMenuBar\n"
              "    \"&File\"\n"
              "      \"&Open\" [disabled]\n"
              "      ----\n"
              "      \"&Warn\" [checked]\n"
              "  QToolButton icon 20x20 tooltip \"Add \\\"it\\\"\" fixed 28x28\n"
              "  QGroupBox title \"Proxy\"\n"
              "    QCheckBox text \"Active\" [partial]\n"
              "    QLineEdit text \"a.max\" [disabled]\n"
              "  QComboBox items \"one\" \"two\" index -1\n"
              "  QTableWidget headers \"Name\" \"File\" widths 110 stretch\n"
              "    row 0: \"street\" \"\"\n"
              "    row 1: \"\" \"b.max\" [selected]\n");
}

TEST_F(WindowImage, SavedByTitleAsPictureAndStructure) {
    const QString dir = QString::fromStdWString(host::PrivateTempDir()) + "/pictures";
    ASSERT_EQ(host::qt::FindVisibleWindow(QStringLiteral("Sample/Window")), &dialog);
    EXPECT_EQ(host::qt::FindVisibleWindow(QStringLiteral("Sample")), nullptr);

    const Primitive* save = host::FindPrimitive(L"hostSaveWindowImage");
    ASSERT_NE(save, nullptr);
    maxscript::Args args;
    const QString file = dir + "/sample.png";
    args.positional = {maxscript::Value::String(L"Sample/Window"),
                       maxscript::Value::String(file.toStdWString())};
    EXPECT_TRUE(save->Call(args).ToBool());
    QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), dialog.size() * dialog.devicePixelRatio());
    QFile structure(file + ".structure.txt");
    ASSERT_TRUE(structure.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(structure.readAll()), host::qt::WidgetStructure(&dialog));

    // Every visible titled window, its title made a file name.
    EXPECT_GE(host::qt::SaveAllWindowImages(dir), 1);
    EXPECT_TRUE(QFile::exists(dir + "/Sample_Window.png"));
    EXPECT_TRUE(QFile::exists(dir + "/Sample_Window.png.structure.txt"));

    dialog.hide();
    EXPECT_FALSE(save->Call(args).ToBool());
    QDir(dir).removeRecursively();
}

} // namespace
