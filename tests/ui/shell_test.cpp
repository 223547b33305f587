// The manager window's shell: its construction at two scale factors, its menus, states, panel
// and table set-up, its geometry in the INI file, its notifications and the undo keys.
#include "ui_fixture.h"

#include "core/settings.h"
#include "qt/qthelpers.h"
#include "sdk/hold.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/NoHoverDelegate.h"
#include "ui/TorvanesManager.h"
#include "ui/TorvanesQtAdvancedReset.h"
#include "ui/TorvanesQtManager.h"
#include "ui/hostwidgets.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using uitest::ManagerTest;
using uitest::RefSpec;

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("----") : a->text());
    return texts;
}

// ---- Construction, at the scale factors 1 and 1.5 (lengths truncated) ----------------------

struct ScaleCase {
    float factor;
    QSize minimum;
    QSize size;
    QPoint position;
    int button;
    int icon;
    std::vector<int> widths; // columns 0 to 4; the last one stretches
    int rowHeight;
    int browseWidth;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << "scale " << c.factor;
}

class ManagerConstruction : public ManagerTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ManagerConstruction, SizesFollowTheScaleFactor) {
    const ScaleCase& c = GetParam();
    host::test::SetUIScaleFactor(c.factor);
    // A window of the test's own: the plug-in's one was built at the scale of its first use.
    TorvanesQtManager manager(HostMainWidget());
    EXPECT_EQ(manager.minimumSize(), c.minimum);
    EXPECT_EQ(manager.size(), c.size);
    EXPECT_EQ(manager.pos(), c.position);
    for (QToolButton* b : {manager.buttonAdd, manager.buttonReload, manager.buttonRemove,
                           manager.buttonReset, manager.buttonDuplicate, manager.buttonMerge}) {
        EXPECT_EQ(b->minimumSize(), QSize(c.button, c.button));
        EXPECT_EQ(b->maximumSize(), QSize(c.button, c.button));
        EXPECT_EQ(b->iconSize(), QSize(c.icon, c.icon));
    }
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(manager.table->columnWidth(column), c.widths[column]) << column;
    EXPECT_EQ(manager.table->verticalHeader()->defaultSectionSize(), c.rowHeight);
    for (QPushButton* b : {manager.buttonBrowseFile, manager.buttonBrowseProxyFile}) {
        EXPECT_EQ(b->minimumWidth(), c.browseWidth);
        EXPECT_EQ(b->maximumWidth(), c.browseWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ManagerConstruction,
    ::testing::Values(
        ScaleCase{1.0f, {305, 350}, {720, 400}, {200, 200}, 28, 20, {110, 35, 35, 35, 260}, 19, 30},
        ScaleCase{
            1.5f, {457, 525}, {1080, 600}, {300, 300}, 42, 30, {165, 52, 52, 52, 390}, 28, 45}),
    [](const auto& info) { return info.index == 0 ? "One" : "OneAndAHalf"; });

TEST_F(ManagerTest, TitleHintsMenusAndStatesAfterConstruction) {
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Torvanes"));
    EXPECT_EQ(QString::fromLatin1(window->metaObject()->className()),
              QStringLiteral("TorvanesQtManager"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->parentWidget(), HostMainWidget());

    EXPECT_EQ(Texts(window->menuBar->actions()),
              QStringList({"&Reference", "&Tools", "&Options", "&Help"}));
    EXPECT_EQ(Texts(window->menuReference->actions()),
              QStringList({"&Add", "&Reload", "&Remove", "R&eset", "&Duplicate", "&Merge", "----",
                           "&Close"}));
    EXPECT_EQ(Texts(window->menuTools->actions()), QStringList({"&Advanced Reset"}));
    EXPECT_EQ(Texts(window->menuOptions->actions()),
              QStringList({"&Show Duplicated Names Warnings"}));
    EXPECT_EQ(Texts(window->menuHelp->actions()), QStringList({"Torvanes &Help...", "&About"}));
    for (QMenu* menu :
         {window->menuReference, window->menuTools, window->menuOptions, window->menuHelp})
        for (const QAction* a : menu->actions())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();

    // An empty scene: only adding, closing and the tools are available; the panel waits for a
    // selection.
    const struct {
        QAction* action;
        bool enabled;
    } actions[] = {{window->actionAdd, true},
                   {window->actionReload, false},
                   {window->actionRemove, false},
                   {window->actionReset, false},
                   {window->actionDuplicate, false},
                   {window->actionMerge, false},
                   {window->actionClose, true},
                   {window->actionAdvancedReset, true},
                   {window->actionShowDupNamesWarnings, true},
                   {window->actionHelp, true},
                   {window->actionAbout, true}};
    for (const auto& a : actions)
        EXPECT_EQ(a.action->isEnabled(), a.enabled) << a.action->text().toStdString();
    EXPECT_TRUE(window->actionShowDupNamesWarnings->isCheckable());
    EXPECT_TRUE(window->actionShowDupNamesWarnings->isChecked());

    const struct {
        QToolButton* button;
        const char* tooltip;
        bool enabled;
    } buttons[] = {{window->buttonAdd, "Add Reference", true},
                   {window->buttonReload, "Reload Reference", false},
                   {window->buttonRemove, "Remove Reference", false},
                   {window->buttonReset, "Reset Reference", false},
                   {window->buttonDuplicate, "Duplicate Reference", false},
                   {window->buttonMerge, "Merge Reference", false}};
    int left = -1;
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->toolTip(), QString::fromLatin1(b.tooltip));
        EXPECT_EQ(b.button->isEnabled(), b.enabled) << b.tooltip;
        EXPECT_TRUE(b.button->autoRaise());
        EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(
            b.button->styleSheet(),
            QStringLiteral("QToolButton { outline: none; } QToolButton:focus { outline: none; }"));
        EXPECT_GT(b.button->x(), left) << "left to right";
        left = b.button->x();
    }
    EXPECT_FALSE(window->propertiesPanel->isEnabled());
    EXPECT_FALSE(window->comboReloadType->isEnabled());
}

// Each connection is found by taking it away again: disconnect answers whether exactly that
// sender, signal, window and slot were connected.
TEST_F(ManagerTest, EachMenuEntryAndItsToolButtonReachTheSameSlot) {
    TorvanesQtManager m(HostMainWidget());
    using Slot = void (TorvanesQtManager::*)();
    const struct {
        QAction* action;
        QToolButton* button;
        Slot slot;
    } commands[] = {{m.actionAdd, m.buttonAdd, &TorvanesQtManager::OnAddPressed},
                    {m.actionReload, m.buttonReload, &TorvanesQtManager::OnReloadPressed},
                    {m.actionRemove, m.buttonRemove, &TorvanesQtManager::OnRemovePressed},
                    {m.actionReset, m.buttonReset, &TorvanesQtManager::OnResetPressed},
                    {m.actionDuplicate, m.buttonDuplicate, &TorvanesQtManager::OnDuplicatePressed},
                    {m.actionMerge, m.buttonMerge, &TorvanesQtManager::OnMergePressed},
                    {m.actionAdvancedReset, nullptr, &TorvanesQtManager::OnAdvancedReset},
                    {m.actionHelp, nullptr, &TorvanesQtManager::OnHelp},
                    {m.actionAbout, nullptr, &TorvanesQtManager::OnAbout}};
    for (const auto& c : commands) {
        EXPECT_TRUE(QObject::disconnect(c.action, &QAction::triggered, &m, c.slot))
            << c.action->text().toStdString();
        if (c.button) {
            EXPECT_TRUE(QObject::disconnect(c.button, &QToolButton::clicked, &m, c.slot))
                << c.button->toolTip().toStdString();
        }
    }
    EXPECT_TRUE(QObject::disconnect(m.actionClose, &QAction::triggered, &m, &QWidget::close));
    EXPECT_TRUE(QObject::disconnect(m.actionShowDupNamesWarnings, &QAction::triggered, &m,
                                    &TorvanesQtManager::OnToggleShowDupNamesWarnings));

    const struct {
        QLineEdit* edit;
        Slot slot;
    } edits[] = {{m.editName, &TorvanesQtManager::OnNameEdited},
                 {m.editFileName, &TorvanesQtManager::OnFileNameEdited},
                 {m.editProxyFileName, &TorvanesQtManager::OnProxyFileNameEdited}};
    for (const auto& e : edits)
        EXPECT_TRUE(QObject::disconnect(e.edit, &QLineEdit::editingFinished, &m, e.slot));
    EXPECT_TRUE(QObject::disconnect(m.buttonBrowseFile, &QPushButton::clicked, &m,
                                    &TorvanesQtManager::OnBrowseFile));
    EXPECT_TRUE(QObject::disconnect(m.buttonBrowseProxyFile, &QPushButton::clicked, &m,
                                    &TorvanesQtManager::OnBrowseProxyFile));
    EXPECT_TRUE(QObject::disconnect(m.comboReloadType, &QComboBox::currentIndexChanged, &m,
                                    &TorvanesQtManager::OnReloadTypeChanged));
    EXPECT_TRUE(QObject::disconnect(m.table, &QWidget::customContextMenuRequested, &m,
                                    &TorvanesQtManager::OnContextMenuRequested));
    EXPECT_TRUE(QObject::disconnect(m.table, &QTableWidget::itemSelectionChanged, &m,
                                    &TorvanesQtManager::OnSelectionChanged));
}

TEST_F(ManagerTest, DuplicatedNamesSwitchFollowsTheSettingAtEveryShow) {
    SetShowDuplicatedNamesWarning(0);
    Open();
    EXPECT_FALSE(window->actionShowDupNamesWarnings->isChecked());
    window->hide();
    SetShowDuplicatedNamesWarning(1);
    Open();
    EXPECT_TRUE(window->actionShowDupNamesWarnings->isChecked());
}

TEST_F(ManagerTest, PanelLabelsBoxesAndReloadChoices) {
    Open();
    QStringList labels;
    for (const QLabel* label : window->propertiesPanel->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, QStringList({"Name:", "File Name:", "Proxy File Name:", "Reload:"}));
    const struct {
        DisplayTristateCheckBox* box;
        const char* text;
        QWidget* parent;
    } boxes[] = {{window->checkActive, "Active", window->propertiesPanel},
                 {window->checkUseNamePrefix, "Use Name Prefix", window->propertiesPanel},
                 {window->checkProxyViewport, "Use in Viewport", window->groupProxy},
                 {window->checkProxyRender, "Use in Render", window->groupProxy},
                 {window->checkPersist, "Persist in Scene", window->groupAdvanced},
                 {window->checkOverlay, "Overlay", window->groupAdvanced}};
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->text(), QString::fromLatin1(b.text));
        EXPECT_EQ(b.box->parentWidget(), b.parent) << b.text;
    }
    EXPECT_EQ(window->groupProxy->title(), QStringLiteral("Proxy"));
    EXPECT_EQ(window->groupAdvanced->title(), QStringLiteral("Advanced"));
    QStringList items;
    for (int i = 0; i < window->comboReloadType->count(); ++i)
        items << window->comboReloadType->itemText(i);
    EXPECT_EQ(items,
              QStringList({"Reload always", "Reload if file has changed", "Reload manually"}));
    for (QLineEdit* edit : {window->editName, window->editFileName, window->editProxyFileName})
        EXPECT_TRUE(edit->placeholderText().isEmpty());
    for (QPushButton* browse : {window->buttonBrowseFile, window->buttonBrowseProxyFile}) {
        EXPECT_EQ(browse->text(), QStringLiteral("..."));
        EXPECT_FALSE(browse->autoDefault());
        EXPECT_FALSE(browse->isDefault());
    }
}

TEST_F(ManagerTest, TableSetUp) {
    Open();
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers,
              QStringList({"Reference", "On", "PV", "PR", "File Name", "Proxy File Name"}));
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(table->alternatingRowColors());
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_EQ(
        table->styleSheet(),
        QStringLiteral("QTableWidget { outline: none; } QTableWidget::item { outline: none; }"));
    EXPECT_NE(dynamic_cast<NoHoverDelegate*>(table->itemDelegate()), nullptr);
    EXPECT_EQ(table->itemDelegate()->parent(), table);
    QHeaderView* header = table->horizontalHeader();
    EXPECT_FALSE(header->font().bold());
    EXPECT_FALSE(header->highlightSections());
    EXPECT_TRUE(header->stretchLastSection());
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Interactive);
    EXPECT_EQ(table->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ManagerTest, LayoutRunsFromTheMenusDownToTheTable) {
    Open();
    QWidget* line = nullptr;
    for (QFrame* frame : window->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        if (frame->frameShape() == QFrame::HLine) line = frame;
    ASSERT_NE(line, nullptr);
    const QWidget* order[] = {window->menuBar, window->buttonAdd, line, window->propertiesPanel,
                              table};
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LE(order[i - 1]->geometry().bottom(), order[i]->geometry().top()) << i;
}

// ---- Geometry ----------------------------------------------------------------------------

struct GeometryCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, int>> keys;
    QRect expected; // x, y, client width and height
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class ManagerGeometry : public ManagerTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(ManagerGeometry, ShowReadsTheStoredGeometry) {
    for (const auto& [key, value] : GetParam().keys)
        SetIni(key, value);
    Open();
    EXPECT_EQ(window->width(), GetParam().expected.width());
    EXPECT_EQ(window->height(), GetParam().expected.height());
    EXPECT_EQ(window->x(), GetParam().expected.x());
    EXPECT_EQ(window->y(), GetParam().expected.y());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ManagerGeometry,
    ::testing::Values(
        GeometryCase{"NoKeys", {}, {200, 200, 720, 400}},
        GeometryCase{"AllKeys",
                     {{L"DlgSizeX", 800}, {L"DlgSizeY", 500}, {L"DlgPosX", 10}, {L"DlgPosY", 20}},
                     {10, 20, 800, 500}},
        GeometryCase{"ZeroOrLessSizeFallsBack",
                     {{L"DlgSizeX", 0}, {L"DlgSizeY", -5}, {L"DlgPosX", 0}, {L"DlgPosY", 0}},
                     {0, 0, 720, 400}},
        GeometryCase{"NegativePositionIsApplied",
                     {{L"DlgSizeX", 640}, {L"DlgPosX", -30}, {L"DlgPosY", -40}},
                     {-30, -40, 640, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, CloseWritesTheGeometryInOrderAndAMinimizedWindowWritesNothing) {
    Open();
    window->resize(650, 420);
    window->move(33, 44);
    scripts->Clear();
    window->close();
    EXPECT_FALSE(window->isVisible());
    const std::vector<std::wstring> writes = IniWrites();
    ASSERT_GE(writes.size(), 4u);
    const wchar_t* keys[] = {L"DlgSizeX", L"DlgSizeY", L"DlgPosX", L"DlgPosY"};
    const int values[] = {window->width(), window->height(), window->x(), window->y()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(writes[i].find(std::wstring(L"\"") + keys[i] + L"\" \"" +
                                 std::to_wstring(values[i]) + L"\""),
                  std::wstring::npos)
            << i;
        EXPECT_EQ(Ini(keys[i]), values[i]);
    }
    EXPECT_EQ(Ini(L"DlgSizeX"), 650);
    EXPECT_EQ(Ini(L"DlgPosY"), 44);

    Open();
    window->resize(500, 380);
    window->setWindowState(Qt::WindowMinimized);
    scripts->Clear();
    window->close();
    EXPECT_TRUE(IniWrites().empty());
    EXPECT_EQ(Ini(L"DlgSizeX"), 650);
    // Restored as a user would: shown normal again, then hidden.
    window->showNormal();
    window->hide();
}

// ---- Notifications, closing ------------------------------------------------------------------

TEST_F(ManagerTest, ShowingRegistersTheNotificationsOnceAndHidingUnregistersThem) {
    const int codes[] = {NOTIFY_SYSTEM_POST_NEW, NOTIFY_SYSTEM_POST_RESET, NOTIFY_FILE_POST_MERGE,
                         NOTIFY_FILE_POST_OPEN,  NOTIFY_NODE_RENAMED,      NOTIFY_SYSTEM_SHUTDOWN};
    const auto counts = [&] {
        std::vector<int> n;
        for (int code : codes)
            n.push_back(host::test::RegisteredNotificationCount(code));
        return n;
    };
    const std::vector<int> before = counts();
    Open();
    Open();
    std::vector<int> shown = counts();
    for (std::size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(shown[i], before[i] + 1) << codes[i];
    EXPECT_TRUE(window->notificationsRegistered);
    window->hide();
    EXPECT_EQ(counts(), before);
    Open();
    window->close();
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(window->notificationsRegistered);
}

TEST_F(ManagerTest, ClosingOrHidingTheManagerClosesTheAdvancedResetWindow) {
    if (!AdvancedResetWindow) AdvancedResetWindow = new TorvanesQtAdvancedReset(HostMainWidget());
    for (const bool close : {true, false}) {
        Open();
        AdvancedResetWindow->show();
        if (close)
            window->actionClose->trigger();
        else
            window->hide();
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(AdvancedResetWindow->isVisible()) << (close ? "close" : "hide");
    }
}

// ---- The undo keys -----------------------------------------------------------------------------

std::vector<QKeyCombination> UndoBindings() {
    std::vector<QKeyCombination> keys;
    for (const QKeySequence& s : QKeySequence::keyBindings(QKeySequence::Undo))
        keys.push_back(s[0]);
    return keys;
}

std::vector<QKeyCombination> RedoBindings() {
    std::vector<QKeyCombination> keys{
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Z)};
    for (const QKeySequence& s : QKeySequence::keyBindings(QKeySequence::Redo))
        keys.push_back(s[0]);
    return keys;
}

void Press(QWidget* target, QKeyCombination key) {
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

class UndoKeys : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        node = AddRef({.name = L"street", .fileName = L"C:/refs/street.max", .selected = 1});
        Open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(window->editName->isEnabled());
    }
    std::vector<std::wstring> Scripts() {
        std::vector<std::wstring> undoRedo;
        for (const std::wstring& t : scripts->Texts())
            if (t == L"max undo" || t == L"max redo") undoRedo.push_back(t);
        return undoRedo;
    }
    INode* node = nullptr;
};

TEST_F(UndoKeys, InALineEditWithTextToUndoTheKeyUndoesTheText) {
    for (const QKeyCombination key : UndoBindings()) {
        window->editName->setFocus();
        window->editName->setText(QStringLiteral("street"));
        QTest::keyClicks(window->editName, QStringLiteral("x"));
        ASSERT_EQ(window->editName->text(), QStringLiteral("streetx"));
        scripts->Clear();
        Press(window->editName, key);
        EXPECT_EQ(window->editName->text(), QStringLiteral("street"));
        EXPECT_TRUE(Scripts().empty());
    }
}

TEST_F(UndoKeys, ElsewhereTheKeysUndoAndRedoTheScene) {
    QWidget* const targets[] = {window->editFileName, table, window->checkActive};
    for (QWidget* target : targets) {
        const char* name = target->metaObject()->className();
        for (const QKeyCombination key : UndoBindings()) {
            const int before = Param(node, kHelperOverlay);
            WriteParam(node, kHelperOverlay, 1 - before, L"overlay");
            target->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(target)) {
                ASSERT_FALSE(edit->isUndoAvailable());
            }
            scripts->Clear();
            Press(target, key);
            EXPECT_EQ(Scripts(), std::vector<std::wstring>{L"max undo"}) << name;
            EXPECT_EQ(Param(node, kHelperOverlay), before) << name;
        }
        for (const QKeyCombination key : RedoBindings()) {
            const int before = Param(node, kHelperOverlay);
            WriteParam(node, kHelperOverlay, 1 - before, L"overlay");
            ASSERT_TRUE(host::Undo());
            target->setFocus();
            scripts->Clear();
            Press(target, key);
            EXPECT_EQ(Scripts(), std::vector<std::wstring>{L"max redo"}) << name;
            EXPECT_EQ(Param(node, kHelperOverlay), 1 - before) << name;
        }
    }
    const auto& executed = scripts->Scripts();
    ASSERT_FALSE(executed.empty());
    EXPECT_FALSE(executed.back().quietErrors);
    EXPECT_TRUE(executed.back().logQuietErrors);
}

// The manager filters its own window only: in the advanced-reset window a key press runs at
// most that window's own script, never a second one from the manager.
TEST_F(UndoKeys, KeysOfAnotherWindowDoNotReachTheManager) {
    if (!AdvancedResetWindow) AdvancedResetWindow = new TorvanesQtAdvancedReset(HostMainWidget());
    AdvancedResetWindow->show();
    AdvancedResetWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(AdvancedResetWindow));
    for (const QKeyCombination key : UndoBindings()) {
        scripts->Clear();
        Press(AdvancedResetWindow, key);
        EXPECT_EQ(Scripts().size(), 1u);
    }
}

} // namespace
