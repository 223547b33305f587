// The advanced-reset window: its controls, its 18 INI keys and the call of the reset.

#include "ui/TorvanesQtAdvancedReset.h"

#include "core/settings.h"
#include "helper/referencetools.h"
#include "sdk/bitarray.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/TorvanesManager.h"
#include "ui/TorvanesQtManager.h"
#include "ui/hostwidgets.h"
#include "ui/qtcalls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TorvanesQtAdvancedReset* AdvancedResetWindow = nullptr;

namespace {

struct BoxSpec {
    const char* label;
    const wchar_t* key;
};

// In bit order; the grid fills the first column, then the second.
constexpr BoxSpec kCategories[] = {
    {"Geometry", L"AdvReset_UIGeometry"},
    {"Shapes", L"AdvReset_UIShapes"},
    {"Lights", L"AdvReset_UILights"},
    {"Cameras", L"AdvReset_UICameras"},
    {"Helpers", L"AdvReset_UIHelpers"},
    {"Space Warps", L"AdvReset_UISpaceWarps"},
    {"Particle Systems", L"AdvReset_UIParticleSystems"},
    {"Bone Objects", L"AdvReset_UIBoneObjects"},
};
constexpr int kCategoryRows = 4;

constexpr BoxSpec kParameters[] = {
    {"Base Object", L"AdvReset_UIBaseObject"},
    {"Modifiers", L"AdvReset_UIModifiers"},
    {"Transform", L"AdvReset_UITransform"},
    {"Material", L"AdvReset_UIMaterial"},
    {"Object Properties", L"AdvReset_UIObjectProperties"},
    {"Parenting", L"AdvReset_UIParenting"},
    {"Name", L"AdvReset_UIName"},
    {"Layer", L"AdvReset_UILayer"},
    {"Deleted Nodes", L"AdvReset_UIDeletedNodes"},
};
constexpr int kParameterRows = 5;
// "Deleted Nodes" means nothing for nodes picked in the scene.
constexpr int kDeletedNodesBox = 8;

constexpr const wchar_t* kSelectionKey = L"AdvReset_Selection";
constexpr int kModeReferences = 1;
constexpr int kModeNodes = 2;

// RunMAXScript's switches for the undo and redo texts: errors reported, logged.
constexpr int kReportErrors = 0;
constexpr int kLogQuietErrors = 1;

// A missing or empty key keeps the preset; a value that is not a number reads as 0.
int ReadKey(const wchar_t* key, int preset) {
    int value = preset;
    return GetIniInt(WStr(key), &value) ? value : preset;
}

BitArray BitsOf(const QList<QCheckBox*>& boxes) {
    BitArray bits(static_cast<int>(boxes.size()));
    for (int i = 0; i < boxes.size(); ++i)
        bits.Set(i, boxes[i]->isChecked());
    return bits;
}

Qt::CheckState Summary(const QList<QCheckBox*>& boxes) {
    int checked = 0;
    for (const QCheckBox* box : boxes)
        checked += box->isChecked() ? 1 : 0;
    if (checked == 0) return Qt::Unchecked;
    return checked == boxes.size() ? Qt::Checked : Qt::PartiallyChecked;
}

} // namespace

TorvanesQtAdvancedReset::TorvanesQtAdvancedReset(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    runReset = [](int mode, const BitArray& categories, const BitArray& parameters) {
        AdvancedReset(mode, &categories, &parameters, nullptr, nullptr);
    };
    setWindowTitle(QStringLiteral("Torvanes Advanced Reset"));
    setFixedSize(Scaled(300), Scaled(420));
    setModal(false);
    setupUi();
}

TorvanesQtAdvancedReset::~TorvanesQtAdvancedReset() {
    categoryBoxes.clear();
    parameterBoxes.clear();
}

void TorvanesQtAdvancedReset::setupUi() {
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(Scaled(10), Scaled(10), Scaled(10), Scaled(10));
    mainLayout->setSpacing(Scaled(8));
    const auto groupLayout = [](QGroupBox* group) {
        auto* layout = new QVBoxLayout(group);
        layout->setContentsMargins(Scaled(10), Scaled(6), Scaled(10), Scaled(6));
        layout->setSpacing(Scaled(4));
        return layout;
    };

    selectionGroup = new QGroupBox(QStringLiteral("Selection:"), this);
    auto* selectionLayout = groupLayout(selectionGroup);
    radioReferences = new QRadioButton(QStringLiteral("Selected References"), selectionGroup);
    radioNodes = new QRadioButton(QStringLiteral("Selected Nodes"), selectionGroup);
    radioReferences->setChecked(true);
    selectionLayout->addWidget(radioReferences);
    selectionLayout->addWidget(radioNodes);
    selectionButtons = new QButtonGroup(this);
    selectionButtons->setExclusive(true);
    selectionButtons->addButton(radioReferences, kModeReferences);
    selectionButtons->addButton(radioNodes, kModeNodes);
    mainLayout->addWidget(selectionGroup);

    const auto boxGroup = [&](const QString& title, const auto& specs, int rows,
                              DisplayTristateCheckBox*& all, QList<QCheckBox*>& boxes) {
        auto* group = new QGroupBox(title, this);
        auto* layout = groupLayout(group);
        all = new DisplayTristateCheckBox(QStringLiteral("All"), group);
        layout->addWidget(all);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(Scaled(4));
        int i = 0;
        for (const BoxSpec& spec : specs) {
            auto* box = new QCheckBox(QString::fromLatin1(spec.label), group);
            grid->addWidget(box, i % rows, i / rows);
            boxes.append(box);
            ++i;
        }
        layout->addLayout(grid);
        mainLayout->addWidget(group);
        return group;
    };
    categoryGroup = boxGroup(QStringLiteral("Category:"), kCategories, kCategoryRows, categoryAll,
                             categoryBoxes);
    parametersGroup = boxGroup(QStringLiteral("Parameters:"), kParameters, kParameterRows,
                               parametersAll, parameterBoxes);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, Scaled(4), 0, 0);
    buttons->setSpacing(Scaled(10));
    buttonReset = new QPushButton(QStringLiteral("Reset"), this);
    buttonClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(buttonReset);
    buttons->addWidget(buttonClose);
    mainLayout->addLayout(buttons);

    for (QRadioButton* radio : {radioReferences, radioNodes})
        connect(radio, &QRadioButton::toggled, this,
                &TorvanesQtAdvancedReset::onSelectionModeChanged);
    const auto onState = [this](QCheckBox* box,
                                void (TorvanesQtAdvancedReset::*slot)(Qt::CheckState)) {
        connect(box, &QCheckBox::stateChanged, this,
                [this, slot](int state) { (this->*slot)(static_cast<Qt::CheckState>(state)); });
    };
    onState(categoryAll, &TorvanesQtAdvancedReset::onCategoryAllToggled);
    for (QCheckBox* box : categoryBoxes)
        onState(box, &TorvanesQtAdvancedReset::onCategoryCheckChanged);
    onState(parametersAll, &TorvanesQtAdvancedReset::onParametersAllToggled);
    for (QCheckBox* box : parameterBoxes)
        onState(box, &TorvanesQtAdvancedReset::onParametersCheckChanged);
    connect(buttonReset, &QPushButton::clicked, this, &TorvanesQtAdvancedReset::onResetPressed);
    connect(buttonClose, &QPushButton::clicked, this, &QWidget::close);

    installEventFilter(this);
}

void TorvanesQtAdvancedReset::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    loadSettings();
}

void TorvanesQtAdvancedReset::closeEvent(QCloseEvent* event) {
    saveSettings();
    QDialog::closeEvent(event);
}

void TorvanesQtAdvancedReset::loadSettings() {
    updating = true;
    int mode = kModeReferences;
    const bool read = GetIniInt(WStr(kSelectionKey), &mode);
    (read && mode == kModeNodes ? radioNodes : radioReferences)->setChecked(true);
    for (int i = 0; i < categoryBoxes.size(); ++i)
        categoryBoxes[i]->setChecked(ReadKey(kCategories[i].key, 1) != 0);
    for (int i = 0; i < parameterBoxes.size(); ++i)
        parameterBoxes[i]->setChecked(ReadKey(kParameters[i].key, 1) != 0);
    updating = false;
    refreshControls();
}

void TorvanesQtAdvancedReset::saveSettings() {
    SetIniInt(WStr(kSelectionKey), radioNodes->isChecked() ? kModeNodes : kModeReferences);
    for (int i = 0; i < categoryBoxes.size(); ++i)
        SetIniInt(WStr(kCategories[i].key), categoryBoxes[i]->isChecked() ? 1 : 0);
    for (int i = 0; i < parameterBoxes.size(); ++i)
        SetIniInt(WStr(kParameters[i].key), parameterBoxes[i]->isChecked() ? 1 : 0);
}

void TorvanesQtAdvancedReset::refreshControls() {
    updating = true;
    const bool references = radioReferences->isChecked();
    categoryGroup->setEnabled(references);
    categoryAll->setEnabled(references);
    for (QCheckBox* box : categoryBoxes)
        box->setEnabled(references);
    parametersAll->setEnabled(true);
    for (int i = 0; i < parameterBoxes.size(); ++i)
        parameterBoxes[i]->setEnabled(references || i != kDeletedNodesBox);
    categoryAll->setCheckState(Summary(categoryBoxes));
    parametersAll->setCheckState(Summary(parameterBoxes));
    updating = false;
}

void TorvanesQtAdvancedReset::onSelectionModeChanged() {
    if (!updating) refreshControls();
}

void TorvanesQtAdvancedReset::setAll(const QList<QCheckBox*>& boxes, Qt::CheckState state) {
    updating = true;
    for (QCheckBox* box : boxes)
        box->setChecked(state == Qt::Checked);
    refreshControls();
}

void TorvanesQtAdvancedReset::onCategoryAllToggled(Qt::CheckState state) {
    if (updating) return;
    setAll(categoryBoxes, state);
}

void TorvanesQtAdvancedReset::onCategoryCheckChanged(Qt::CheckState) {
    if (!updating) refreshControls();
}

void TorvanesQtAdvancedReset::onParametersAllToggled(Qt::CheckState state) {
    if (updating) return;
    setAll(parameterBoxes, state);
}

void TorvanesQtAdvancedReset::onParametersCheckChanged(Qt::CheckState) {
    if (!updating) refreshControls();
}

void TorvanesQtAdvancedReset::onResetPressed() {
    const int mode = radioReferences->isChecked() ? kModeReferences : kModeNodes;
    const QString what =
        mode == kModeReferences ? QStringLiteral("references") : QStringLiteral("nodes");
    if (!AskYesNo(this, QStringLiteral("Advance Reset"),
                  QStringLiteral("Are you sure you want to reset the selected %1?, this "
                                 "operation can't be undone.")
                      .arg(what)))
        return;
    const BitArray categories = BitsOf(categoryBoxes);
    const BitArray parameters = BitsOf(parameterBoxes);
    saveSettings();
    runReset(mode, categories, parameters);
    if (ManagerWindow && ManagerWindow->isVisible()) ManagerWindow->PopulateReferences();
}

bool TorvanesQtAdvancedReset::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (key->matches(QKeySequence::Undo)) {
            RunMAXScript(L"max undo", kReportErrors, nullptr, kLogQuietErrors);
            return true;
        }
        if (key->matches(QKeySequence::Redo) ||
            ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier) && key->key() == Qt::Key_Z)) {
            RunMAXScript(L"max redo", kReportErrors, nullptr, kLogQuietErrors);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
