#pragma once
// The advanced-reset window: one modeless dialog per run of the host (AdvancedResetWindow),
// created by the manager's "Advanced Reset" command and kept; closing hides it, and the manager
// closes it when it closes or hides itself.
//
// The user chooses the references selected in the manager or the nodes selected in the scene,
// the categories of referenced nodes (references only) and the groups of node parameters to
// reset. "Reset" asks, stores the 18 choices in the INI file and hands them to AdvancedReset as
// two bit sets (a box's place in its list is its bit). The choices are read again at every show.
// `updating` is set while the window changes check states itself; every reaction to a change of
// a check state does nothing meanwhile.

#include <QDialog>
#include <QList>

#include <functional>

class BitArray;
class DisplayTristateCheckBox;
class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QEvent;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QShowEvent;

class TorvanesQtAdvancedReset : public QDialog {
    Q_OBJECT

public:
    explicit TorvanesQtAdvancedReset(QWidget* parent);
    ~TorvanesQtAdvancedReset() override;

    void loadSettings();
    void saveSettings();
    void refreshControls();

public slots:
    void onSelectionModeChanged();
    void onCategoryAllToggled(Qt::CheckState state);
    void onCategoryCheckChanged(Qt::CheckState state);
    void onParametersAllToggled(Qt::CheckState state);
    void onParametersCheckChanged(Qt::CheckState state);
    void onResetPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupUi();
    // Every box of the list checked or cleared, then the controls brought in line.
    void setAll(const QList<QCheckBox*>& boxes, Qt::CheckState state);

public:
    // The widgets, owned by Qt's parent-child tree; public for tests that drive the window.
    QGroupBox* selectionGroup = nullptr;
    QRadioButton* radioReferences = nullptr;
    QRadioButton* radioNodes = nullptr;
    QButtonGroup* selectionButtons = nullptr;
    QGroupBox* categoryGroup = nullptr;
    DisplayTristateCheckBox* categoryAll = nullptr;
    QList<QCheckBox*> categoryBoxes;
    QGroupBox* parametersGroup = nullptr;
    DisplayTristateCheckBox* parametersAll = nullptr;
    QList<QCheckBox*> parameterBoxes;
    QPushButton* buttonReset = nullptr;
    QPushButton* buttonClose = nullptr;
    bool updating = false;

    // The reset itself: the mode (1 references, 2 nodes) and the two bit sets. AdvancedReset of
    // the static interface unless a test puts something else here.
    std::function<void(int, const BitArray&, const BitArray&)> runReset;
};

// Null until the first "Advanced Reset" command; never cleared.
extern TorvanesQtAdvancedReset* AdvancedResetWindow;
