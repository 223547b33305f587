// The reference table: rows in depth-first order with the helpers' settings, the row selection
// kept in each helper's SelectedInManager under the host's undo, and the delegate's painting.
#include "ui_fixture.h"

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/standardclasses.h"
#include "sdk/superclasses.h"
#include "ui/NoHoverDelegate.h"
#include "ui/TorvanesManager.h"
#include "ui/TorvanesQtManager.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>

#include <map>

namespace {

using uitest::ManagerTest;
using uitest::Names;
using uitest::RefSpec;

// A scene of references: a dummy "Block" holds a helper and a dummy with another below it, and
// a helper carrying a modifier (the table counts it by its base object).
class ReferenceTable : public ManagerTest {
protected:
    // Builds five helper rows: street and bent at the top level, corner, lamp and late under the
    // Block dummy, with lamp one level deeper under Inner. The settings are chosen so each of the
    // Yes/No columns has exactly one row that differs from the others: lamp is inactive, corner is
    // the only viewport proxy, and lamp is the only render proxy.
    void SetUp() override {
        ManagerTest::SetUp();
        street = AddRef({.name = L"street", .fileName = L"C:/refs/street.max"});
        INode* block = Dummy(L"Block");
        corner = AddRef({.name = L"corner",
                         .fileName = L"C:/refs/corner.max",
                         .proxyFileName = L"C:/refs/corner_proxy.max",
                         .proxyViewport = 1,
                         .parent = block});
        INode* inner = Dummy(L"Inner", block);
        lamp = AddRef({.name = L"lamp",
                       .fileName = L"C:/refs/lamp.max",
                       .active = 0,
                       .proxyRender = 1,
                       .parent = inner});
        bent = AddRef({.name = L"bent", .fileName = L"C:/refs/bent.max"});
        // The bend instance is made through the host's class factory and cast down through
        // Animatable, so the helper node ends up with a modifier between it and its base object.
        Modifier* bend = static_cast<Modifier*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
        EXPECT_TRUE(host::ui::AddModifier(bent, bend));
        // Linked after the others, yet listed inside its parent's subtree.
        late = AddRef({.name = L"late", .parent = block});
    }
    // Filled by SetUp and null before it; the tests use these nodes to write parameters or to
    // build scripts that pick rows by name.
    INode* street = nullptr;
    INode* corner = nullptr;
    INode* lamp = nullptr;
    INode* bent = nullptr;
    INode* late = nullptr;
};

// Column by column this reads as name, active, proxy in viewport, proxy in render, file name and
// proxy file name. Each expected vector follows the SetUp settings, for example lamp's active = 0
// giving the single "No" in column 1.
TEST_F(ReferenceTable, RowsFollowTheDepthFirstWalkWithTheHelpersSettings) {
    Open();
    // The window's own list of row nodes must match the scene walk itself, not only the texts the
    // cells show.
    EXPECT_EQ(Names(window->rowNodes), Names(HelperNodesInOrder()));
    EXPECT_EQ(RowTexts(0),
              (std::vector<std::wstring>{L"street", L"corner", L"lamp", L"late", L"bent"}));
    EXPECT_EQ(RowTexts(1), (std::vector<std::wstring>{L"Yes", L"Yes", L"No", L"Yes", L"Yes"}));
    EXPECT_EQ(RowTexts(2), (std::vector<std::wstring>{L"No", L"Yes", L"No", L"No", L"No"}));
    EXPECT_EQ(RowTexts(3), (std::vector<std::wstring>{L"No", L"No", L"Yes", L"No", L"No"}));
    // late was added without a file name, so its file cell holds an empty string, not a missing
    // item.
    EXPECT_EQ(RowTexts(4),
              (std::vector<std::wstring>{L"C:/refs/street.max", L"C:/refs/corner.max",
                                         L"C:/refs/lamp.max", L"", L"C:/refs/bent.max"}));
    EXPECT_EQ(RowTexts(5),
              (std::vector<std::wstring>{L"", L"C:/refs/corner_proxy.max", L"", L"", L""}));
    // Every one of the six cells in every row must exist as a plain item (type 0). Only the three
    // Yes/No columns are centred; the name and path columns keep the default alignment of a new
    // QTableWidgetItem.
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < 6; ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->type(), 0);
            const int expected = column >= 1 && column <= 3 ? int(Qt::AlignCenter)
                                                            : QTableWidgetItem().textAlignment();
            EXPECT_EQ(item->textAlignment(), expected) << row << "," << column;
            // A cell counts as read-only either when it lacks the editable flag or when the table
            // has no edit triggers at all.
            EXPECT_FALSE(item->flags() & Qt::ItemIsEditable && table->editTriggers() != 0);
        }
}

// The fixture is the bare ManagerTest, so the scene holds only this one selected helper. Reload is
// enabled before the reset because that helper is selected.
TEST_F(ManagerTest, EmptySceneGivesNoRowsDisabledCommandsAndPanel) {
    AddRef({.name = L"gone", .selected = 1});
    Open();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(window->actionReload->isEnabled());
    // Resetting the scene removes the only helper. The table and the row list must empty, every
    // command that needs a row is disabled, and only Add stays available.
    Run(L"resetMaxFile #noPrompt");
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(window->rowNodes.empty());
    for (QToolButton* b : {window->buttonReload, window->buttonRemove, window->buttonReset,
                           window->buttonDuplicate, window->buttonMerge})
        EXPECT_FALSE(b->isEnabled());
    for (QAction* a : {window->actionReload, window->actionRemove, window->actionReset,
                       window->actionDuplicate, window->actionMerge})
        EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(window->buttonAdd->isEnabled());
    EXPECT_TRUE(window->actionAdd->isEnabled());
    EXPECT_FALSE(window->propertiesPanel->isEnabled());
}

// Each click writes SelectedInManager on the helpers and records exactly one undo entry, which
// carries the given label.
TEST_F(ReferenceTable, ClicksWriteTheSelectionAsOneUndoStep) {
    Open();
    EXPECT_TRUE(SelectedRows().empty());
    const int entries = host::test::UndoEntryCount();

    // Row 1 is corner. Selecting it enables the commands that act on a selection.
    ClickRow(1);
    EXPECT_EQ(SelectedFlags(), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(host::test::UndoEntryCount(), entries + 1);
    EXPECT_EQ(host::test::UndoLabel(0), WStr(L"Torvane Selection Change"));
    EXPECT_TRUE(window->buttonReload->isEnabled());
    EXPECT_TRUE(window->actionMerge->isEnabled());

    ClickRow(4, Qt::ControlModifier);
    EXPECT_EQ(SelectedFlags(), (std::vector<int>{0, 1, 0, 0, 1}));
    // The range runs from row 4, the last click, to row 3. corner stays selected, giving rows 1, 3
    // and 4 after three clicks and three entries.
    ClickRow(3, Qt::ShiftModifier); // the range from the last click
    EXPECT_EQ(SelectedFlags(), (std::vector<int>{0, 1, 0, 1, 1}));
    EXPECT_EQ(host::test::UndoEntryCount(), entries + 3);

    // The host's undo restores the earlier selections, and the table follows.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(SelectedFlags(), (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 4}));
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(SelectedFlags(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_FALSE(window->buttonReload->isEnabled());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
}

// The helper is made through CreateObjectNode, not AddRef, so its selected flag is the default a
// new helper gets.
TEST_F(ReferenceTable, ASelectedHelperIsSelectedAgainAtEveryRebuild) {
    Open();
    // A new helper starts selected in the manager.
    INode* fresh =
        ip->CreateObjectNode(static_cast<Object*>(static_cast<Animatable*>(
                                 ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID))),
                             L"fresh");
    EXPECT_EQ(Param(fresh, kHelperSelectedInManager), 1);
    // fresh has no parent, so it is listed after bent as row 5. A second refresh must find and
    // select it again from its parameter, and the properties panel must show its name.
    RefreshIfVisible();
    ASSERT_EQ(table->rowCount(), 6);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{5}));
    RefreshIfVisible();
    EXPECT_EQ(SelectedRows(), (std::vector<int>{5}));
    EXPECT_EQ(window->editName->text(), QStringLiteral("fresh"));
}

// rowsInserted on the model stands in for a rebuild, since a rebuild refills the rows.
TEST_F(ReferenceTable, WritingTheSelectionDoesNotRebuildTheTable) {
    Open();
    QSignalSpy rebuilds(table->model(), &QAbstractItemModel::rowsInserted);
    // A parameter written elsewhere makes the helper ask for a refresh: one rebuild.
    WriteParam(street, kHelperOverlay, 1);
    EXPECT_EQ(rebuilds.count(), 1);
    // Writing the selection asks for one per helper written; none of them rebuilds.
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(SelectedFlags(), (std::vector<int>{1, 0, 1, 0, 0}));
    EXPECT_EQ(rebuilds.count(), 1);
}

// The style the table's delegate paints with, recording the options of every row it draws.
class RecordingStyle : public QProxyStyle {
public:
    // Copies the option of each item-view cell before passing the call on to QProxyStyle, so the
    // cell is still painted normally.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ItemViewItem)
            seen.push_back(*qstyleoption_cast<const QStyleOptionViewItem*>(option));
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const. Tests clear it before a paint they want to count.
    mutable std::vector<QStyleOptionViewItem> seen;
};

// The delegate gets an option with hover, focus and a black palette. What reaches the style must
// have hover and focus removed, keep the selected state as given, and have white text roles only
// for a selected row.
TEST_F(ReferenceTable, DelegatePaintsSelectedRowsWhiteWithoutHoverOrFocus) {
    Open();
    ClickRow(1);
    // It is declared before painted, so it is destroyed after it and the widget never points at a
    // destroyed style.
    RecordingStyle recording; // outlives the widget that paints with it
    RecordingStyle* style = &recording;
    QWidget painted;
    painted.setStyle(style);
    QPixmap pixmap(200, 20);
    QPainter painter(&pixmap);
    for (const bool selected : {true, false}) {
        QStyleOptionViewItem option;
        option.initFrom(table);
        // QStyledItemDelegate paints with the style of option.widget, so pointing it at painted
        // sends the drawing through the recording style.
        option.widget = &painted;
        option.rect = QRect(0, 0, 200, 20);
        option.state |= QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Enabled;
        if (selected) option.state |= QStyle::State_Selected;
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::HighlightedText, Qt::black);
        // Cleared for each pass, so the size check below counts only this paint call.
        style->seen.clear();
        // Row 1 is corner, the row clicked above. The state passed in the option decides the
        // selected look, not the row's real selection.
        table->itemDelegate()->paint(&painter, option, table->model()->index(1, 0));
        ASSERT_EQ(style->seen.size(), 1u);
        const QStyleOptionViewItem& drawn = style->seen.front();
        EXPECT_FALSE(drawn.state & QStyle::State_MouseOver);
        EXPECT_FALSE(drawn.state & QStyle::State_HasFocus);
        EXPECT_EQ(bool(drawn.state & QStyle::State_Selected), selected);
        const QColor white(255, 255, 255, 255);
        const struct {
            QPalette::ColorGroup group;
            QPalette::ColorRole role;
        } whites[] = {{QPalette::Active, QPalette::HighlightedText},
                      {QPalette::Inactive, QPalette::HighlightedText},
                      {QPalette::Disabled, QPalette::HighlightedText},
                      {QPalette::Active, QPalette::Text},
                      {QPalette::Inactive, QPalette::Text}};
        for (const auto& w : whites) {
            const QBrush brush = drawn.palette.brush(w.group, w.role);
            // Comparing with selected checks both ways: every listed role is solid white for a
            // selected row, and none of them is for an unselected row.
            EXPECT_EQ(brush.color() == white && brush.style() == Qt::SolidPattern, selected)
                << w.group << "/" << w.role;
        }
        EXPECT_EQ(drawn.text, QStringLiteral("corner"));
    }
    painter.end();
}

// A long path keeps its file name in sight: the path columns elide in the middle (the others at
// the end, as the view does) and every path cell shows the whole path as its tooltip.
TEST_F(ReferenceTable, PathsElideInTheMiddleAndShowWholeAsTooltip) {
    // far is top level, added after bent, so it becomes row 5. Its paths are far wider than the
    // 90-pixel columns used below.
    const std::wstring deep = L"C:/projects/city/district_north/blocks/2024/final/street_lamp.max";
    const std::wstring deepProxy = L"C:/projects/city/district_north/proxies/street_lamp_proxy.max";
    AddRef({.name = L"far", .fileName = deep.c_str(), .proxyFileName = deepProxy.c_str()});
    Open();
    const int farRow = 5; // the last top-level helper
    ASSERT_EQ(RowTexts(0)[farRow], L"far");

    // Only the two path columns carry a tooltip, and it is the full cell text. Every other cell
    // must have an empty tooltip.
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < 6; ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            const bool path = column == kFileNameColumn || column == kProxyFileNameColumn;
            EXPECT_EQ(item->toolTip(), path ? item->text() : QString()) << row << "," << column;
        }

    // The cells as the table paints them, narrower than their paths: each column elides as its
    // delegate says.
    table->setColumnWidth(kFileNameColumn, 90);
    table->setColumnWidth(kProxyFileNameColumn, 90);
    RecordingStyle recording;
    // grab() paints the viewport right away. While the recording style is set, every visible
    // cell's final option is collected.
    table->setStyle(&recording);
    table->viewport()->grab();
    // Resets the style before the recording style on the stack goes out of scope, because the
    // table lives on after this test.
    table->setStyle(nullptr); // the window outlives the test
    ASSERT_FALSE(recording.seen.empty());
    for (const QStyleOptionViewItem& drawn : recording.seen) {
        const int column = drawn.index.column();
        const bool path = column == kFileNameColumn || column == kProxyFileNameColumn;
        // The view's default elide mode is ElideRight. Only the two path columns change it to
        // ElideMiddle.
        EXPECT_EQ(drawn.textElideMode, path ? Qt::ElideMiddle : Qt::ElideRight)
            << drawn.index.row() << "," << column;
    }

    // Hovering over the cell shows the tooltip.
    table->scrollToItem(table->item(farRow, kFileNameColumn));
    const QRect cell = table->visualItemRect(table->item(farRow, kFileNameColumn));
    QHelpEvent help(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(table->viewport(), &help);
    // The tooltip is the whole path even though the cell paints an elided form. hideText stops it
    // from staying up for later tests.
    EXPECT_EQ(QToolTip::text(), QString::fromStdWString(deep));
    QToolTip::hideText();
}

// A paint device that keeps the texts painted on it, as the painter hands them over.
class TextRecordingEngine : public QPaintEngine {
public:
    // Keeps only the text of each text item it is given and ignores every other drawing call.
    // begin and end return true so QPainter accepts it as a working engine.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    // Texts are appended in the order they are painted, with no separator between them.
    void drawTextItem(const QPointF&, const QTextItem& item) override { text += item.text(); }
    // User marks this as a custom engine type, not one of Qt's built-in engines.
    Type type() const override { return QPaintEngine::User; }
    QString text;
};

class TextRecordingDevice : public QPaintDevice {
public:
    // size_ is all the device knows about itself, and it is reported back through metric.
    explicit TextRecordingDevice(QSize size) : size_(size) {}
    ~TextRecordingDevice() override = default;
    // paintEngine is const in QPaintDevice, so the engine is mutable to be handed out from it.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextRecordingEngine engine;

protected:
    // Reports a 96 dpi, 32-bit device at pixel ratio 1, so text is laid out with ordinary metrics.
    // Metrics not listed here return 0.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is ratio 1 times devicePixelRatioFScale, so it agrees with
            // PdmDevicePixelRatio above.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize size_;
};

// The text a cell shows, as the table paints it.
QString PaintedText(QTableWidget* table, int row, int column) {
    // visualRect is in viewport coordinates. Rendering only that region with a zero target offset
    // puts the cell's content at the device origin, so only this cell's texts are recorded.
    const QRect cell = table->visualRect(table->model()->index(row, column));
    TextRecordingDevice device(cell.size());
    table->viewport()->render(&device, QPoint(), QRegion(cell));
    return device.engine.text;
}

// A path wider than its cell shows the file's own name: the folders give way in the middle.
TEST_F(ReferenceTable, ANarrowPathCellShowsTheFileName) {
    const std::wstring deep = L"C:/projects/city/district_north/blocks/2024/final/street_lamp.max";
    const std::wstring deepProxy = L"C:/projects/city/district_north/proxies/street_lamp_proxy.max";
    AddRef({.name = L"far", .fileName = deep.c_str(), .proxyFileName = deepProxy.c_str()});
    Open();
    const int farRow = 5;
    ASSERT_EQ(RowTexts(0)[farRow], L"far");
    // At both widths the path is still too wide for the cell. The painted text must keep the drive
    // prefix and the whole file name after a slash, with an ellipsis (U+2026) somewhere in
    // between.
    for (const int width : {200, 300}) {
        table->setColumnWidth(kFileNameColumn, width);
        table->setColumnWidth(kProxyFileNameColumn, width);
        // PaintedText only gets text from a visible cell, so row 5 is scrolled into view before
        // each pass.
        table->scrollToItem(table->item(farRow, kFileNameColumn));
        for (const auto& [column, name] :
             {std::pair{kFileNameColumn, QStringLiteral("street_lamp.max")},
              std::pair{kProxyFileNameColumn, QStringLiteral("street_lamp_proxy.max")}}) {
            const QString shown = PaintedText(table, farRow, column);
            EXPECT_TRUE(shown.endsWith(QLatin1Char('/') + name))
                << width << ": " << shown.toStdString();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("C:/"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        }
    }
    // A name that fits is shown whole.
    table->scrollToTop();
    EXPECT_EQ(PaintedText(table, 0, kFileNameColumn), QStringLiteral("C:/refs/street.max"));
}

// The path's folders give way first; the file name only when it alone is too wide.
TEST(PathElision, KeepsTheFileNameWholeWhileItFits) {
    // Works only on font metrics and needs no table or scene. The two paths cover forward and
    // backward slashes.
    const QFontMetrics metrics{QFont()};
    const QString file = QStringLiteral("street_lamp.max");
    const int fileWidth = metrics.horizontalAdvance(file);
    for (const QString& path :
         {QStringLiteral("C:/projects/city/district_north/blocks/final/street_lamp.max"),
          QStringLiteral("C:\\projects\\city\\district_north\\blocks\\street_lamp.max")}) {
        // Index 2 is the character right after the drive letter and colon, which is the path's
        // separator.
        const QString separator = path.mid(2, 1);
        // A width equal to the path's own advance leaves the path unchanged.
        EXPECT_EQ(ElidePathKeepingFileName(path, metrics, metrics.horizontalAdvance(path)), path);
        for (const int width :
             {fileWidth * 3, fileWidth + metrics.horizontalAdvance(QStringLiteral("C:/.../"))}) {
            const QString shown = ElidePathKeepingFileName(path, metrics, width);
            EXPECT_TRUE(shown.endsWith(separator + file)) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
        }
        // At two thirds of the file name's width even the name cannot fit. No folder or separator
        // is left, and the name itself is elided while keeping its first and last characters.
        const QString narrow = ElidePathKeepingFileName(path, metrics, fileWidth * 2 / 3);
        EXPECT_FALSE(narrow.contains(separator)) << narrow.toStdString();
        EXPECT_TRUE(narrow.startsWith(QStringLiteral("st")) &&
                    narrow.endsWith(QStringLiteral("max")))
            << narrow.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(narrow), fileWidth * 2 / 3);
    }
    // An empty path gives an empty result at any width.
    EXPECT_EQ(ElidePathKeepingFileName(QString(), metrics, 10), QString());
}

// A long table: a selected row beyond the part in view is scrolled into it, and a rebuild keeps
// the place the user scrolled to while a selected row is in sight.
class LongTable : public ManagerTest {
protected:
    // Makes 80 rows that share one file and stores the town scene's path in a script global for
    // AddTorvane. The window is then resized and laid out so the last row is out of view from the
    // top.
    void SetUp() override {
        ManagerTest::SetUp();
        files = MakeReferencedFiles();
        maxscript::SetGlobal(L"townScene", maxscript::Value::String(files.town));
        for (int i = 0; i < kRows; ++i) {
            const std::wstring name = L"ref" + std::to_wstring(i);
            rows.push_back(AddRef({.name = name.c_str(), .fileName = L"C:/refs/shot.max"}));
        }
        Open();
        window->resize(700, 420);
        // Lays out the rows right away, so the visual rects used by InSight are valid before any
        // paint happens.
        table->doItemsLayout();
        ASSERT_EQ(table->rowCount(), kRows);
        table->scrollToTop();
        ASSERT_FALSE(InSight(kRows - 1)) << "the table must be longer than its view";
    }
    // A row counts as in sight only if its whole first-column cell lies inside the viewport. A
    // partly visible row does not count.
    bool InSight(int row) {
        return table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0)));
    }
    static constexpr int kRows = 80;
    std::vector<INode*> rows;
    uitest::ReferencedFiles files;
};

TEST_F(LongTable, ASelectedRowBelowTheViewIsScrolledIntoIt) {
    // Selected by a script.
    Run(L"(getNodeByName \"ref0\").SelectedInManager = false");
    Run(L"(getNodeByName \"ref70\").SelectedInManager = true");
    EXPECT_EQ(SelectedRows(), (std::vector<int>{70}));
    EXPECT_TRUE(InSight(70));
    // Opened again with the selection at the end.
    window->hide();
    table->scrollToTop();
    Open();
    EXPECT_TRUE(InSight(70));
    // A new reference is added at the end, selected.
    Run(L"Torvanes.AddTorvane townScene");
    const std::vector<int> selected = SelectedRows();
    ASSERT_FALSE(selected.empty());
    EXPECT_TRUE(InSight(selected.back())) << selected.back();
}

TEST_F(LongTable, ARebuildKeepsThePlaceWhileTheSelectionIsInSight) {
    // Scrolls to the bottom so the scroll bar value is not zero, then selects row 78, which is in
    // view there.
    table->scrollToBottom();
    ClickRow(kRows - 2);
    const int scrolled = table->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Writing a shown parameter on another row causes a rebuild. The scroll bar must keep its
    // value, and row 78 must stay in sight and stay the only selection.
    WriteParam(rows[3], kHelperOverlay, 1); // a rebuild
    EXPECT_EQ(table->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(InSight(kRows - 2));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{kRows - 2}));
}

} // namespace
