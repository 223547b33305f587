// The property edits: each carries a change of a panel control into every selected reference
// (or, for the name, into the one selected helper node) as one undo step, and rebuilds the table
// where the change shows there. What a new value does to a reference (load, unload, reload) is
// the helper's own reaction to its parameter change.

#include "ui/TorvanesQtManager.h"

#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "resources/resource.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "ui/qtcalls.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr const char* kMaxFilesFilter = "3ds Max (*.max);;All Files (*.*)";

WStr ToWStr(const QString& text) {
    return WStr(text.toStdWString().c_str());
}

// One edit, one undo step, labelled for the manager.
class EditStep {
public:
    EditStep() { theHold.Begin(); }
    ~EditStep() { theHold.Accept(LoadResourceString(IDS_UNDO_TORVANE_PARAMETER_CHANGE)); }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;
};

void WriteInt(const std::vector<TorvanesHelper*>& helpers, ParamID id, int value) {
    EditStep step;
    for (TorvanesHelper* helper : helpers)
        if (IParamBlock2* block = helper->GetParamBlock(0)) block->SetValue(id, 0, value, 0);
}

void WriteString(const std::vector<TorvanesHelper*>& helpers, ParamID id, const QString& text) {
    const WStr value = ToWStr(text);
    EditStep step;
    for (TorvanesHelper* helper : helpers)
        if (IParamBlock2* block = helper->GetParamBlock(0)) block->SetValue(id, 0, value.data(), 0);
}

// Whether every selected reference with a parameter block already holds the text.
bool AllHold(const std::vector<TorvanesHelper*>& helpers, ParamID id, const QString& text) {
    const std::wstring wanted = text.toStdWString();
    for (TorvanesHelper* helper : helpers) {
        IParamBlock2* block = helper->GetParamBlock(0);
        if (!block) continue;
        const wchar_t* current = block->GetStr(id, 0, 0);
        if (std::wstring(current ? current : L"") != wanted) return false;
    }
    return true;
}

} // namespace

void TorvanesQtManager::OnActiveToggled(Qt::CheckState state) {
    if (updatingControls || state == Qt::PartiallyChecked) return;
    WriteInt(getSelectedHelpers(), kHelperActive, state == Qt::Checked ? 1 : 0);
    PopulateReferences();
}

void TorvanesQtManager::OnUseNamePrefixToggled(Qt::CheckState state) {
    if (updatingControls || state == Qt::PartiallyChecked) return;
    WriteInt(getSelectedHelpers(), kHelperUseNamePrefix, state == Qt::Checked ? 1 : 0);
}

void TorvanesQtManager::OnProxyViewportToggled(Qt::CheckState state) {
    if (updatingControls || state == Qt::PartiallyChecked) return;
    WriteInt(getSelectedHelpers(), kHelperUseProxyInViewport, state == Qt::Checked ? 1 : 0);
    PopulateReferences();
}

void TorvanesQtManager::OnProxyRenderToggled(Qt::CheckState state) {
    if (updatingControls || state == Qt::PartiallyChecked) return;
    WriteInt(getSelectedHelpers(), kHelperUseProxyInRender, state == Qt::Checked ? 1 : 0);
    PopulateReferences();
}

void TorvanesQtManager::OnPersistToggled(Qt::CheckState state) {
    if (updatingControls || state == Qt::PartiallyChecked) return;
    comboReloadType->setEnabled(state == Qt::Checked);
    WriteInt(getSelectedHelpers(), kHelperPersistRef, state == Qt::Checked ? 1 : 0);
}

void TorvanesQtManager::OnOverlayToggled(Qt::CheckState state) {
    if (updatingControls || state == Qt::PartiallyChecked) return;
    WriteInt(getSelectedHelpers(), kHelperOverlay, state == Qt::Checked ? 1 : 0);
}

void TorvanesQtManager::OnReloadTypeChanged(int index) {
    if (updatingControls || index < 0) return;
    WriteInt(getSelectedHelpers(), kHelperPersistReloadType, index);
}

namespace {

// The common steps of the two file-name fields: nothing when the text is what every selected
// reference already holds. Answers whether the parameter was written.
bool EditFileName(QLineEdit* edit, const std::vector<TorvanesHelper*>& helpers, ParamID id) {
    if (helpers.empty()) {
        edit->setModified(false);
        return false;
    }
    const QString text = edit->text().trimmed();
    if (AllHold(helpers, id, text)) {
        edit->setModified(false);
        return false;
    }
    WriteString(helpers, id, text);
    edit->setModified(false);
    return true;
}

} // namespace

void TorvanesQtManager::OnFileNameEdited() {
    if (updatingControls || !editFileName || !editFileName->isModified()) return;
    if (EditFileName(editFileName, getSelectedHelpers(), kHelperFileName)) PopulateReferences();
}

void TorvanesQtManager::OnProxyFileNameEdited() {
    if (updatingControls || !editProxyFileName || !editProxyFileName->isModified()) return;
    if (EditFileName(editProxyFileName, getSelectedHelpers(), kHelperProxyFileName))
        PopulateReferences();
}

void TorvanesQtManager::OnBrowseFile() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.empty()) return;
    const QString path = ChooseOpenFile(this, QStringLiteral("Select Reference File"),
                                        editFileName->text(), QString::fromLatin1(kMaxFilesFilter));
    if (path.isEmpty()) return;
    // Written as the dialog answered it, also when it is the current value.
    WriteString(helpers, kHelperFileName, path);
    PopulateReferences();
}

void TorvanesQtManager::OnBrowseProxyFile() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.empty()) return;
    const QString path =
        ChooseOpenFile(this, QStringLiteral("Select Proxy File"), editProxyFileName->text(),
                       QString::fromLatin1(kMaxFilesFilter));
    if (path.isEmpty()) return;
    WriteString(helpers, kHelperProxyFileName, path);
    PopulateReferences();
}

void TorvanesQtManager::OnNameEdited() {
    if (updatingControls || !editName || !editName->isModified()) return;
    const std::vector<INode*> nodes = getSelectedNodes();
    const QString name = editName->text().trimmed();
    if (nodes.size() != 1 || name.isEmpty() ||
        name == QString::fromWCharArray(nodes.front()->GetName())) {
        editName->setModified(false);
        return;
    }
    {
        EditStep step;
        nodes.front()->SetName(ToWStr(name).data());
    }
    editName->setModified(false);
    PopulateReferences();
}
