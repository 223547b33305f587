// The manager window's shell: its widgets, geometry, events and the undo keys.

#include "ui/TorvanesQtManager.h"

#include "core/settings.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/NoHoverDelegate.h"
#include "ui/TorvanesManager.h"
#include "ui/TorvanesQtAdvancedReset.h"
#include "ui/hostwidgets.h"
#include "ui/themedicons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The host notifications that refresh the table while the window is shown, in the order they
// are registered: after a new scene, a scene reset, a file merge and a file open.
constexpr int kRefreshCodes[] = {NOTIFY_SYSTEM_POST_NEW, NOTIFY_SYSTEM_POST_RESET,
                                 NOTIFY_FILE_POST_MERGE, NOTIFY_FILE_POST_OPEN};

// RunMAXScript's switches for the undo and redo texts: errors reported, logged.
constexpr int kRunReportErrors = 0;
constexpr int kRunLogQuietErrors = 1;

// The tool button's property that holds the name of its themed icon.
constexpr const char* kIconNameProperty = "themedIconName";

} // namespace

TorvanesQtManager::TorvanesQtManager(QWidget* parent) : QDialog(parent) {
    setupUi();
}

TorvanesQtManager::~TorvanesQtManager() {
    unregisterNotifications();
    rowNodes.clear();
    rowSerials.clear();
}

void TorvanesQtManager::setupUi() {
    setWindowTitle(QStringLiteral("Torvanes"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(Scaled(305), Scaled(350));
    loadGeometry();

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(Scaled(4), Scaled(4), Scaled(4), Scaled(4));
    mainLayout->setSpacing(Scaled(2));

    // Menus.
    menuBar = new QMenuBar(this);
    mainLayout->setMenuBar(menuBar);
    menuReference = menuBar->addMenu(QStringLiteral("&Reference"));
    actionAdd = menuReference->addAction(QStringLiteral("&Add"));
    actionReload = menuReference->addAction(QStringLiteral("&Reload"));
    actionRemove = menuReference->addAction(QStringLiteral("&Remove"));
    actionReset = menuReference->addAction(QStringLiteral("R&eset"));
    actionDuplicate = menuReference->addAction(QStringLiteral("&Duplicate"));
    actionMerge = menuReference->addAction(QStringLiteral("&Merge"));
    menuReference->addSeparator();
    actionClose = menuReference->addAction(QStringLiteral("&Close"));
    menuTools = menuBar->addMenu(QStringLiteral("&Tools"));
    actionAdvancedReset = menuTools->addAction(QStringLiteral("&Advanced Reset"));
    menuOptions = menuBar->addMenu(QStringLiteral("&Options"));
    actionShowDupNamesWarnings =
        menuOptions->addAction(QStringLiteral("&Show Duplicated Names Warnings"));
    actionShowDupNamesWarnings->setCheckable(true);
    actionShowDupNamesWarnings->setChecked(GetShowDuplicatedNamesWarning() != 0);
    menuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    actionHelp = menuHelp->addAction(QStringLiteral("Torvanes &Help..."));
    actionAbout = menuHelp->addAction(QStringLiteral("&About"));
    for (QAction* a : {actionReload, actionRemove, actionReset, actionDuplicate, actionMerge})
        a->setEnabled(false);
    connect(actionAdd, &QAction::triggered, this, &TorvanesQtManager::OnAddPressed);
    connect(actionReload, &QAction::triggered, this, &TorvanesQtManager::OnReloadPressed);
    connect(actionRemove, &QAction::triggered, this, &TorvanesQtManager::OnRemovePressed);
    connect(actionReset, &QAction::triggered, this, &TorvanesQtManager::OnResetPressed);
    connect(actionDuplicate, &QAction::triggered, this, &TorvanesQtManager::OnDuplicatePressed);
    connect(actionMerge, &QAction::triggered, this, &TorvanesQtManager::OnMergePressed);
    connect(actionClose, &QAction::triggered, this, &QWidget::close);
    connect(actionAdvancedReset, &QAction::triggered, this, &TorvanesQtManager::OnAdvancedReset);
    connect(actionShowDupNamesWarnings, &QAction::triggered, this,
            &TorvanesQtManager::OnToggleShowDupNamesWarnings);
    connect(actionHelp, &QAction::triggered, this, &TorvanesQtManager::OnHelp);
    connect(actionAbout, &QAction::triggered, this, &TorvanesQtManager::OnAbout);

    // Tool buttons.
    const int iconPixels = Scaled(20);
    const int buttonPixels = Scaled(28);
    auto MakeToolButton = [this, iconPixels, buttonPixels](const QString& iconName,
                                                           const QString& toolTip) {
        auto* button = new QToolButton(this);
        button->setProperty(kIconNameProperty, iconName);
        button->setIcon(LoadThemedIcon(iconName, palette()));
        button->setIconSize(QSize(iconPixels, iconPixels));
        button->setFixedSize(buttonPixels, buttonPixels);
        button->setToolTip(toolTip);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(
            QStringLiteral("QToolButton { outline: none; } QToolButton:focus { outline: none; }"));
        return button;
    };
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(Scaled(1));
    buttonAdd = MakeToolButton(QStringLiteral("Add"), QStringLiteral("Add Reference"));
    buttonReload = MakeToolButton(QStringLiteral("Reload"), QStringLiteral("Reload Reference"));
    buttonRemove = MakeToolButton(QStringLiteral("Remove"), QStringLiteral("Remove Reference"));
    buttonReset = MakeToolButton(QStringLiteral("Reset"), QStringLiteral("Reset Reference"));
    buttonDuplicate =
        MakeToolButton(QStringLiteral("Duplicate"), QStringLiteral("Duplicate Reference"));
    buttonMerge = MakeToolButton(QStringLiteral("Merge"), QStringLiteral("Merge Reference"));
    for (QToolButton* b :
         {buttonAdd, buttonReload, buttonRemove, buttonReset, buttonDuplicate, buttonMerge})
        buttonRow->addWidget(b);
    buttonRow->addStretch();
    mainLayout->addLayout(buttonRow);
    for (QToolButton* b : {buttonReload, buttonRemove, buttonReset, buttonDuplicate, buttonMerge})
        b->setEnabled(false);
    connect(buttonAdd, &QToolButton::clicked, this, &TorvanesQtManager::OnAddPressed);
    connect(buttonReload, &QToolButton::clicked, this, &TorvanesQtManager::OnReloadPressed);
    connect(buttonRemove, &QToolButton::clicked, this, &TorvanesQtManager::OnRemovePressed);
    connect(buttonReset, &QToolButton::clicked, this, &TorvanesQtManager::OnResetPressed);
    connect(buttonDuplicate, &QToolButton::clicked, this, &TorvanesQtManager::OnDuplicatePressed);
    connect(buttonMerge, &QToolButton::clicked, this, &TorvanesQtManager::OnMergePressed);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    mainLayout->addWidget(line);

    // Property panel.
    propertiesPanel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(propertiesPanel);
    panelLayout->setContentsMargins(0, Scaled(4), 0, Scaled(2));
    panelLayout->setSpacing(Scaled(2));

    auto* switches = new QHBoxLayout;
    switches->setSpacing(Scaled(10));
    switches->addSpacing(Scaled(8));
    checkActive = new DisplayTristateCheckBox(QStringLiteral("Active"), propertiesPanel);
    checkUseNamePrefix =
        new DisplayTristateCheckBox(QStringLiteral("Use Name Prefix"), propertiesPanel);
    switches->addWidget(checkActive);
    switches->addWidget(checkUseNamePrefix);
    switches->addStretch();
    panelLayout->addLayout(switches);

    auto* names = new QGridLayout;
    names->setContentsMargins(Scaled(8), 0, Scaled(9), 0);
    names->setHorizontalSpacing(Scaled(4));
    names->setVerticalSpacing(Scaled(2));
    editName = new QLineEdit(propertiesPanel);
    editFileName = new QLineEdit(propertiesPanel);
    buttonBrowseFile = new QPushButton(QStringLiteral("..."), propertiesPanel);
    names->addWidget(new QLabel(QStringLiteral("Name:"), propertiesPanel), 0, 0);
    names->addWidget(editName, 0, 1, 1, 2);
    names->addWidget(new QLabel(QStringLiteral("File Name:"), propertiesPanel), 1, 0);
    names->addWidget(editFileName, 1, 1);
    names->addWidget(buttonBrowseFile, 1, 2);
    panelLayout->addLayout(names);
    panelLayout->addSpacing(Scaled(6));

    groupProxy = new QGroupBox(QStringLiteral("Proxy"), propertiesPanel);
    auto* proxyLayout = new QVBoxLayout(groupProxy);
    proxyLayout->setContentsMargins(Scaled(3), Scaled(2), Scaled(3), Scaled(2));
    proxyLayout->setSpacing(Scaled(1));
    auto* proxySwitches = new QHBoxLayout;
    proxySwitches->setSpacing(Scaled(10));
    checkProxyViewport = new DisplayTristateCheckBox(QStringLiteral("Use in Viewport"), groupProxy);
    checkProxyRender = new DisplayTristateCheckBox(QStringLiteral("Use in Render"), groupProxy);
    proxySwitches->addWidget(checkProxyViewport);
    proxySwitches->addWidget(checkProxyRender);
    proxySwitches->addStretch();
    proxyLayout->addLayout(proxySwitches);
    auto* proxyFile = new QHBoxLayout;
    proxyFile->setSpacing(Scaled(4));
    editProxyFileName = new QLineEdit(groupProxy);
    buttonBrowseProxyFile = new QPushButton(QStringLiteral("..."), groupProxy);
    proxyFile->addWidget(new QLabel(QStringLiteral("Proxy File Name:"), groupProxy));
    proxyFile->addWidget(editProxyFileName);
    proxyFile->addWidget(buttonBrowseProxyFile);
    proxyLayout->addLayout(proxyFile);
    panelLayout->addWidget(groupProxy);

    groupAdvanced = new QGroupBox(QStringLiteral("Advanced"), propertiesPanel);
    auto* advancedLayout = new QVBoxLayout(groupAdvanced);
    advancedLayout->setContentsMargins(Scaled(4), Scaled(2), Scaled(4), 0);
    advancedLayout->setSpacing(Scaled(1));
    auto* persistRow = new QHBoxLayout;
    persistRow->setSpacing(Scaled(6));
    checkPersist = new DisplayTristateCheckBox(QStringLiteral("Persist in Scene"), groupAdvanced);
    comboReloadType = new QComboBox(groupAdvanced);
    comboReloadType->addItems({QStringLiteral("Reload always"),
                               QStringLiteral("Reload if file has changed"),
                               QStringLiteral("Reload manually")});
    persistRow->addWidget(checkPersist);
    persistRow->addSpacing(Scaled(10));
    persistRow->addWidget(new QLabel(QStringLiteral("Reload:"), groupAdvanced));
    persistRow->addWidget(comboReloadType);
    persistRow->addStretch();
    advancedLayout->addLayout(persistRow);
    auto* overlayRow = new QHBoxLayout;
    checkOverlay = new DisplayTristateCheckBox(QStringLiteral("Overlay"), groupAdvanced);
    overlayRow->addWidget(checkOverlay);
    overlayRow->addStretch();
    advancedLayout->addLayout(overlayRow);
    panelLayout->addWidget(groupAdvanced);

    for (QPushButton* browse : {buttonBrowseFile, buttonBrowseProxyFile}) {
        browse->setFixedWidth(Scaled(30));
        browse->setAutoDefault(false);
        browse->setDefault(false);
    }
    mainLayout->addWidget(propertiesPanel);

    // Reference table.
    table = new QTableWidget(this);
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Reference"), QStringLiteral("On"), QStringLiteral("PV"),
         QStringLiteral("PR"), QStringLiteral("File Name"), QStringLiteral("Proxy File Name")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setAlternatingRowColors(false);
    // One line per row: a wrapped path would show its first line, the folders, and hide the
    // file name.
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(Scaled(19));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setStyleSheet(
        QStringLiteral("QTableWidget { outline: none; } QTableWidget::item { outline: none; }"));
    table->setItemDelegate(new NoHoverDelegate(table));
    // A path cut at its end would hide the file name.
    for (const int column : {kFileNameColumn, kProxyFileNameColumn})
        table->setItemDelegateForColumn(column, new NoHoverDelegate(table, Qt::ElideMiddle));
    QHeaderView* header = table->horizontalHeader();
    QFont headerFont = header->font();
    headerFont.setBold(false);
    header->setFont(headerFont);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    const int widths[] = {110, 35, 35, 35, 260, 180};
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, Scaled(widths[column]));
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    mainLayout->addWidget(table, 1);

    // Edits of the panel.
    connect(editName, &QLineEdit::editingFinished, this, &TorvanesQtManager::OnNameEdited);
    connect(editFileName, &QLineEdit::editingFinished, this, &TorvanesQtManager::OnFileNameEdited);
    connect(editProxyFileName, &QLineEdit::editingFinished, this,
            &TorvanesQtManager::OnProxyFileNameEdited);
    connect(buttonBrowseFile, &QPushButton::clicked, this, &TorvanesQtManager::OnBrowseFile);
    connect(buttonBrowseProxyFile, &QPushButton::clicked, this,
            &TorvanesQtManager::OnBrowseProxyFile);
    const auto onState = [this](DisplayTristateCheckBox* box,
                                void (TorvanesQtManager::*slot)(Qt::CheckState)) {
        connect(box, &QCheckBox::stateChanged, this,
                [this, slot](int state) { (this->*slot)(static_cast<Qt::CheckState>(state)); });
    };
    onState(checkActive, &TorvanesQtManager::OnActiveToggled);
    onState(checkUseNamePrefix, &TorvanesQtManager::OnUseNamePrefixToggled);
    onState(checkProxyViewport, &TorvanesQtManager::OnProxyViewportToggled);
    onState(checkProxyRender, &TorvanesQtManager::OnProxyRenderToggled);
    onState(checkPersist, &TorvanesQtManager::OnPersistToggled);
    onState(checkOverlay, &TorvanesQtManager::OnOverlayToggled);
    connect(comboReloadType, &QComboBox::currentIndexChanged, this,
            &TorvanesQtManager::OnReloadTypeChanged);
    connect(table, &QWidget::customContextMenuRequested, this,
            &TorvanesQtManager::OnContextMenuRequested);
    connect(table, &QTableWidget::itemSelectionChanged, this,
            &TorvanesQtManager::OnSelectionChanged);

    // The undo keys: the window sees what no child takes; a line edit takes every undo key, so
    // each also passes its keys through the window's filter first.
    installEventFilter(this);
    for (QLineEdit* edit : {editName, editFileName, editProxyFileName})
        edit->installEventFilter(this);
    RefreshProperties();
}

void TorvanesQtManager::loadGeometry() {
    int width = Scaled(720);
    int height = Scaled(400);
    int x = Scaled(200);
    int y = Scaled(200);
    int value = 0;
    if (GetIniInt(WStr(L"DlgSizeX"), &value) && value > 0) width = value;
    if (GetIniInt(WStr(L"DlgSizeY"), &value) && value > 0) height = value;
    if (GetIniInt(WStr(L"DlgPosX"), &value)) x = value;
    if (GetIniInt(WStr(L"DlgPosY"), &value)) y = value;
    resize(width, height);
    move(x, y);
}

void TorvanesQtManager::saveGeometry() {
    if (isMinimized()) return;
    const int w = width();
    const int h = height();
    if (w < 1 || h < 1) return;
    SetIniInt(WStr(L"DlgSizeX"), w);
    SetIniInt(WStr(L"DlgSizeY"), h);
    SetIniInt(WStr(L"DlgPosX"), x());
    SetIniInt(WStr(L"DlgPosY"), y());
}

void TorvanesQtManager::unregisterNotifications() {
    if (!notificationsRegistered) return;
    for (const int code : kRefreshCodes)
        UnRegisterNotification(&RefreshIfVisible, nullptr, code);
    UnRegisterNotification(&RefreshOnHelperRenamed, nullptr, NOTIFY_NODE_RENAMED);
    UnRegisterNotification(&SaveGeometryOnNotify, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
    notificationsRegistered = false;
}

void TorvanesQtManager::changeEvent(QEvent* event) {
    // A window that turns light or dark takes the icons of its new theme.
    if (event->type() == QEvent::PaletteChange)
        for (QToolButton* button : findChildren<QToolButton*>()) {
            const QString iconName = button->property(kIconNameProperty).toString();
            if (!iconName.isEmpty()) button->setIcon(LoadThemedIcon(iconName, palette()));
        }
    QDialog::changeEvent(event);
}

void TorvanesQtManager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    loadGeometry();
    if (!notificationsRegistered) {
        for (const int code : kRefreshCodes)
            RegisterNotification(&RefreshIfVisible, nullptr, code);
        RegisterNotification(&RefreshOnHelperRenamed, nullptr, NOTIFY_NODE_RENAMED);
        RegisterNotification(&SaveGeometryOnNotify, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
        notificationsRegistered = true;
    }
    actionShowDupNamesWarnings->setChecked(GetShowDuplicatedNamesWarning() != 0);
    PopulateReferences();
}

void TorvanesQtManager::leaving() {
    if (AdvancedResetWindow && AdvancedResetWindow->isVisible()) AdvancedResetWindow->close();
    saveGeometry();
    unregisterNotifications();
}

void TorvanesQtManager::hideEvent(QHideEvent* event) {
    leaving();
    QWidget::hideEvent(event);
}

void TorvanesQtManager::closeEvent(QCloseEvent* event) {
    leaving();
    QDialog::closeEvent(event);
}

bool TorvanesQtManager::handleUndoKeys(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = key->matches(QKeySequence::Undo);
    const Qt::KeyboardModifiers mods = key->modifiers();
    const bool redo =
        !undo &&
        (key->matches(QKeySequence::Redo) ||
         ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier) && key->key() == Qt::Key_Z));
    if (!undo && !redo) return false;
    // A line edit with its own text to undo or redo keeps the key.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        if (undo ? edit->isUndoAvailable() : edit->isRedoAvailable()) return false;
    }
    RunMAXScript(undo ? L"max undo" : L"max redo", kRunReportErrors, nullptr, kRunLogQuietErrors);
    return true;
}

bool TorvanesQtManager::eventFilter(QObject* watched, QEvent* event) {
    if (handleUndoKeys(event)) return true;
    return QDialog::eventFilter(watched, event);
}
