// The manager's property panel: the settings of the references selected in the table, with
// mixed values shown when several differ.

#include "ui/TorvanesQtManager.h"

#include "helper/TorvanesHelper.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "ui/DisplayTristateCheckBox.h"

#include <QComboBox>
#include <QLineEdit>

#include <optional>

namespace {

bool IsOn(IParamBlock2* block, ParamID id) {
    int value = 0;
    Interval valid = FOREVER;
    block->GetValue(id, 0, value, valid);
    return value != 0;
}

QString Text(IParamBlock2* block, ParamID id) {
    const wchar_t* text = block->GetStr(id, 0, 0);
    return text ? QString::fromWCharArray(text) : QString();
}

int ReloadType(IParamBlock2* block) {
    int value = 0;
    Interval valid = FOREVER;
    block->GetValue(kHelperPersistReloadType, 0, value, valid);
    return value;
}

Qt::CheckState StateOf(bool on) {
    return on ? Qt::Checked : Qt::Unchecked;
}

// The combo shows the item of a stored value inside its range, else no item.
void ShowReloadType(QComboBox* combo, int value) {
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

// One boolean over several helpers: on in all, off in all, or mixed.
struct Mixed {
    bool allOn = true;
    bool allOff = true;
    void Add(bool on) {
        allOn = allOn && on;
        allOff = allOff && !on;
    }
    Qt::CheckState State() const {
        return allOn ? Qt::Checked : allOff ? Qt::Unchecked : Qt::PartiallyChecked;
    }
};

// A value shared by every helper, or nothing once one differs.
template <class T> struct Common {
    std::optional<T> value;
    bool first = true;
    void Add(const T& v) {
        if (first) {
            value = v;
            first = false;
        } else if (value && *value != v) {
            value.reset();
        }
    }
};

} // namespace

void TorvanesQtManager::RefreshProperties() {
    updatingControls = true;
    const std::vector<INode*> nodes = getSelectedNodes();
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    DisplayTristateCheckBox* const boxes[] = {checkActive,        checkUseNamePrefix,
                                              checkProxyViewport, checkProxyRender,
                                              checkPersist,       checkOverlay};
    const ParamID ids[] = {kHelperActive,           kHelperUseNamePrefix, kHelperUseProxyInViewport,
                           kHelperUseProxyInRender, kHelperPersistRef,    kHelperOverlay};

    if (helpers.empty()) {
        propertiesPanel->setEnabled(false);
        editName->clear();
        editFileName->clear();
        editProxyFileName->clear();
        for (DisplayTristateCheckBox* box : boxes)
            box->setCheckState(Qt::Unchecked);
        comboReloadType->setCurrentIndex(-1);
        comboReloadType->setEnabled(false);
    } else if (helpers.size() == 1) {
        propertiesPanel->setEnabled(true);
        editName->setEnabled(true);
        editName->setText(nodes.empty() ? QString() : QString::fromWCharArray(nodes[0]->GetName()));
        if (IParamBlock2* block = helpers[0]->GetParamBlock(0)) {
            checkActive->setCheckState(StateOf(IsOn(block, kHelperActive)));
            checkUseNamePrefix->setCheckState(StateOf(IsOn(block, kHelperUseNamePrefix)));
            editFileName->setText(Text(block, kHelperFileName));
            checkProxyViewport->setCheckState(StateOf(IsOn(block, kHelperUseProxyInViewport)));
            checkProxyRender->setCheckState(StateOf(IsOn(block, kHelperUseProxyInRender)));
            editProxyFileName->setText(Text(block, kHelperProxyFileName));
            const bool persist = IsOn(block, kHelperPersistRef);
            checkPersist->setCheckState(StateOf(persist));
            comboReloadType->setEnabled(persist);
            checkOverlay->setCheckState(StateOf(IsOn(block, kHelperOverlay)));
            ShowReloadType(comboReloadType, ReloadType(block));
        }
    } else {
        propertiesPanel->setEnabled(true);
        editName->setText(QStringLiteral("<Multiple Selected>"));
        editName->setEnabled(false);
        Mixed mixed[6];
        Common<QString> fileName;
        Common<QString> proxyFileName;
        Common<int> reloadType;
        for (TorvanesHelper* helper : helpers) {
            IParamBlock2* block = helper->GetParamBlock(0);
            if (!block) continue;
            for (int i = 0; i < 6; ++i)
                mixed[i].Add(IsOn(block, ids[i]));
            fileName.Add(Text(block, kHelperFileName));
            proxyFileName.Add(Text(block, kHelperProxyFileName));
            reloadType.Add(ReloadType(block));
        }
        for (int i = 0; i < 6; ++i)
            boxes[i]->setCheckState(mixed[i].State());
        // Persist is on in at least one of them.
        comboReloadType->setEnabled(!mixed[4].allOff);
        ShowReloadType(comboReloadType, reloadType.value.value_or(-1));
        editFileName->setText(fileName.value.value_or(QString()));
        editProxyFileName->setText(proxyFileName.value.value_or(QString()));
    }
    updatingControls = false;
}
