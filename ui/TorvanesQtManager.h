#pragma once
// The manager window: the one Qt window through which a user sees and edits every reference of
// the scene. A menu bar, a row of tool buttons, a property panel for the references selected in
// the table, and a table with one row per reference helper node, in depth-first order from the
// scene's root. The row selection is scene data: each helper keeps it in SelectedInManager.
//
// One instance exists (ManagerWindow), a Qt child of the host's main window; closing it only
// hides it. While shown it registers host notifications that refresh it, and it stores its size
// and position in the INI file. Two guards cut re-entry: updatingControls while the window fills
// its own widgets (the edit slots then ignore their signals), writingSelection while it writes
// the selection into the helpers (the refresh that each write asks for is then skipped).

#include "sdk/maxtypes.h"

#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <vector>

class DisplayTristateCheckBox;
class INode;
class QAction;
class QCloseEvent;
class QComboBox;
class QEvent;
class QGroupBox;
class QHideEvent;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QShowEvent;
class QTableWidget;
class QToolButton;
class TorvanesHelper;

// The reference table's columns that hold paths; each cell shows its whole path as tooltip.
constexpr int kFileNameColumn = 4;
constexpr int kProxyFileNameColumn = 5;

class TorvanesQtManager : public QDialog {
    Q_OBJECT

public:
    explicit TorvanesQtManager(QWidget* parent);
    ~TorvanesQtManager() override;

    // Reads DlgSizeX, DlgSizeY, DlgPosX and DlgPosY and applies them (defaults 720 x 400 at
    // 200, 200, scaled).
    void loadGeometry();
    // Writes the client size and the frame position, unless the window is minimized.
    void saveGeometry();
    void unregisterNotifications();

    // Appends the helper nodes of the subtree of node (node first, then its children in order);
    // a helper made only to be written into a file is none.
    void collectHelperNodes(INode* node, std::vector<INode*>& out);
    // The helper nodes of the selected rows, in the selection model's order.
    std::vector<INode*> getSelectedNodes();
    // The helpers of the selected rows, in the same order.
    std::vector<TorvanesHelper*> getSelectedHelpers();

public slots:
    void PopulateReferences();
    void OnSelectionChanged();
    void RefreshProperties();
    void OnAddPressed();
    void OnReloadPressed();
    void OnRemovePressed();
    void OnResetPressed();
    void OnDuplicatePressed();
    void OnMergePressed();
    void OnAdvancedReset();
    void OnToggleShowDupNamesWarnings(bool checked);
    void OnHelp();
    void OnAbout();
    void OnContextMenuRequested(const QPoint& pos);
    void OnContextMenuOpen();
    void OnContextMenuOpenNewSession();
    void OnContextMenuRevealInExplorer();
    void OnContextMenuOverwrite();
    void OnContextMenuSaveAs();
    void OnContextMenuSelectNodes();
    void OnContextMenuShowDupNames();
    void OnNameEdited();
    void OnFileNameEdited();
    void OnProxyFileNameEdited();
    void OnBrowseFile();
    void OnBrowseProxyFile();
    void OnActiveToggled(Qt::CheckState state);
    void OnUseNamePrefixToggled(Qt::CheckState state);
    void OnProxyViewportToggled(Qt::CheckState state);
    void OnProxyRenderToggled(Qt::CheckState state);
    void OnPersistToggled(Qt::CheckState state);
    void OnOverlayToggled(Qt::CheckState state);
    void OnReloadTypeChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setupUi();
    // The three steps that hiding and closing share: the advanced-reset window closes with this
    // one, the geometry is stored and the notifications go.
    void leaving();
    // Whether the key press is the undo or redo key that the scene should get.
    bool handleUndoKeys(QEvent* event);

public:
    // The widgets, owned by Qt's parent-child tree. Public for the window's own commands and
    // for tests that drive it.
    bool notificationsRegistered = false;
    QMenuBar* menuBar = nullptr;
    QMenu* menuReference = nullptr;
    QMenu* menuTools = nullptr;
    QMenu* menuOptions = nullptr;
    QMenu* menuHelp = nullptr;
    QAction* actionAdd = nullptr;
    QAction* actionReload = nullptr;
    QAction* actionRemove = nullptr;
    QAction* actionReset = nullptr;
    QAction* actionDuplicate = nullptr;
    QAction* actionMerge = nullptr;
    QAction* actionClose = nullptr;
    QAction* actionAdvancedReset = nullptr;
    QAction* actionShowDupNamesWarnings = nullptr;
    QAction* actionHelp = nullptr;
    QAction* actionAbout = nullptr;
    QToolButton* buttonAdd = nullptr;
    QToolButton* buttonReload = nullptr;
    QToolButton* buttonRemove = nullptr;
    QToolButton* buttonReset = nullptr;
    QToolButton* buttonDuplicate = nullptr;
    QToolButton* buttonMerge = nullptr;
    QWidget* propertiesPanel = nullptr;
    DisplayTristateCheckBox* checkActive = nullptr;
    DisplayTristateCheckBox* checkUseNamePrefix = nullptr;
    QLineEdit* editName = nullptr;
    QLineEdit* editFileName = nullptr;
    QPushButton* buttonBrowseFile = nullptr;
    QGroupBox* groupProxy = nullptr;
    DisplayTristateCheckBox* checkProxyViewport = nullptr;
    DisplayTristateCheckBox* checkProxyRender = nullptr;
    QLineEdit* editProxyFileName = nullptr;
    QPushButton* buttonBrowseProxyFile = nullptr;
    QGroupBox* groupAdvanced = nullptr;
    DisplayTristateCheckBox* checkPersist = nullptr;
    DisplayTristateCheckBox* checkOverlay = nullptr;
    QComboBox* comboReloadType = nullptr;
    QTableWidget* table = nullptr;
    // Each row's helper node and the host's serial it had when the row was made: a node deleted
    // since (its serial no longer live) is no row's node any more.
    std::vector<INode*> rowNodes;
    std::vector<std::uint64_t> rowSerials;
    // The row's node while it is still in the scene, else null.
    INode* rowNode(int row) const;
    // The host handles of the nodes selected in the table as it last stood: a rebuild scrolls a
    // row that has come to be selected since into view.
    std::vector<ULONG> shownSelection;
    bool updatingControls = false;
    bool writingSelection = false;
};
