// The table's context menu: file-level actions on the selected references. The menu is built
// for every right click and goes when it closes; the chosen entry's slot runs before that.

#include "ui/TorvanesQtManager.h"

#include "core/pathutil.h"
#include "core/scriptliteral.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "helper/nestedwrite.h"
#include "helper/referencefile.h"
#include "helper/saveguard.h"
#include "resources/resource.h"
#include "sdk/assetuser.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "ui/qtcalls.h"
#include "ui/revealfile.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

namespace {

constexpr const char* kSceneFilesFilter = "3ds Max (*.max);;All Files (*.*)";

// The file of the one selected reference; empty unless exactly one with a parameter block is
// selected.
QString SingleFileName(const std::vector<TorvanesHelper*>& helpers) {
    if (helpers.size() != 1) return QString();
    IParamBlock2* block = helpers.front()->GetParamBlock(0);
    if (!block) return QString();
    // The file the reference found (a relative name means the file beside the shot or in the
    // project, not one beside the host's working folder); a name that finds none as written.
    const MaxSDK::AssetManagement::AssetUser asset = block->GetAssetUser(kHelperFileName);
    const WStr found = ResolveReferencedFile(asset);
    const WStr& name = found.isNull() ? asset.GetFileName() : found;
    return name.isNull() ? QString() : QString::fromWCharArray(name.data());
}

// What the user is told of the nested references that a write of the helper's content takes
// as plain nodes, as a paragraph of a question; empty when there are none.
QString NestedNotice(TorvanesHelper* helper) {
    const WStr notice = FlattenedNestedNotice(helper);
    if (notice.isNull()) return QString();
    const WStr name = ReferenceName(helper);
    return QStringLiteral("\n\n%1: %2")
        .arg(QString::fromWCharArray(name.data()), QString::fromWCharArray(notice.data()));
}

} // namespace

void TorvanesQtManager::OnContextMenuRequested(const QPoint& pos) {
    const std::size_t n = getSelectedNodes().size();
    QMenu menu(this);
    QMenu* file = menu.addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open"));
    QAction* openNewSession = file->addAction(QStringLiteral("Open in &New 3ds Max Session"));
    QAction* reveal = file->addAction(QStringLiteral("&Reveal in Explorer"));
    file->addSeparator();
    QAction* overwrite = file->addAction(QStringLiteral("&Overwrite"));
    QAction* saveAs = file->addAction(QStringLiteral("&Save As..."));
    QAction* selectNodes = menu.addAction(QStringLiteral("&Select Nodes"));
    QAction* showDupNames = menu.addAction(QStringLiteral("Show &Duplicated Names"));
    for (QAction* single : {open, openNewSession, reveal, saveAs, showDupNames})
        single->setEnabled(n == 1);
    overwrite->setEnabled(n >= 1);
    selectNodes->setEnabled(n >= 1);
    connect(open, &QAction::triggered, this, &TorvanesQtManager::OnContextMenuOpen);
    connect(openNewSession, &QAction::triggered, this,
            &TorvanesQtManager::OnContextMenuOpenNewSession);
    connect(reveal, &QAction::triggered, this, &TorvanesQtManager::OnContextMenuRevealInExplorer);
    connect(overwrite, &QAction::triggered, this, &TorvanesQtManager::OnContextMenuOverwrite);
    connect(saveAs, &QAction::triggered, this, &TorvanesQtManager::OnContextMenuSaveAs);
    connect(selectNodes, &QAction::triggered, this, &TorvanesQtManager::OnContextMenuSelectNodes);
    connect(showDupNames, &QAction::triggered, this, &TorvanesQtManager::OnContextMenuShowDupNames);
    RunMenu(&menu, table->viewport()->mapToGlobal(pos));
}

void TorvanesQtManager::OnContextMenuOpen() {
    const QString file = SingleFileName(getSelectedHelpers());
    if (file.isEmpty()) return;
    // The name comes from a free-text field, a script or a scene file: it goes into the script
    // as a literal whose value is exactly the name.
    const WStr script = WStr(L"if (checkForSave()) do loadMaxFile ") +
                        MaxScriptStringLiteral(WStr(file.toStdWString())) + L" quiet:false";
    RunMAXScript(script.data(), 0, nullptr, 0);
}

void TorvanesQtManager::OnContextMenuOpenNewSession() {
    const QString file = SingleFileName(getSelectedHelpers());
    if (file.isEmpty()) return;
    Interface* ip = GetCOREInterface();
    const wchar_t* root = ip ? ip->GetDir(APP_MAXROOT_DIR) : nullptr;
    const WStr program = JoinPath(WStr(root), WStr(L"3dsmax.exe"));
    // An absolute path never starts with "-", so the new host never takes it for an option.
    StartDetachedProcess(QString::fromWCharArray(program.data()),
                         {QFileInfo(file).absoluteFilePath()}, QString());
}

void TorvanesQtManager::OnContextMenuRevealInExplorer() {
    const QString file = SingleFileName(getSelectedHelpers());
    if (file.isEmpty()) return;
    RevealInFileManager(file);
}

void TorvanesQtManager::OnContextMenuOverwrite() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.empty()) return;
    QString question = QStringLiteral(
        "Are you sure you want to overwrite the selected references?, this operation can't be "
        "undone.");
    for (TorvanesHelper* helper : helpers)
        question += NestedNotice(helper);
    if (!AskYesNo(this, QStringLiteral("Overwrite Reference"), question)) return;
    for (TorvanesHelper* helper : helpers)
        helper->Overwrite();
}

void TorvanesQtManager::OnContextMenuSaveAs() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    const std::vector<INode*> nodes = getSelectedNodes();
    if (helpers.size() != 1 || nodes.empty()) return;
    const QString caption = QStringLiteral("Save Reference %1 As...")
                                .arg(QString::fromWCharArray(nodes.front()->GetName()));
    const QString path =
        ChooseSaveFile(this, caption, editFileName->text(), QString::fromLatin1(kSceneFilesFilter));
    if (path.isEmpty()) return;
    const QString notice = NestedNotice(helpers.front());
    if (!notice.isEmpty() &&
        !AskYesNo(this, QStringLiteral("Save Reference As"),
                  QStringLiteral("Save the reference as %1?").arg(path) + notice))
        return;
    helpers.front()->SaveAs(WStr(path.toStdWString()));
}

void TorvanesQtManager::OnContextMenuSelectNodes() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.empty()) return;
    INodeTab nodes;
    for (TorvanesHelper* helper : helpers) {
        const Tab<INode*> own = helper->GetNodes();
        for (int i = 0; i < own.Count(); ++i) {
            INode* node = own[i];
            if (node) nodes.Append(1, &node);
        }
    }
    Interface* ip = GetCOREInterface();
    if (nodes.Count() == 0) {
        ip->ClearNodeSelection(TRUE);
        return;
    }
    theHold.Begin();
    ip->ClearNodeSelection(FALSE);
    ip->SelectNodeTab(nodes, TRUE, FALSE);
    theHold.Accept(LoadResourceString(IDS_UNDO_TORVANE_PARAMETER_CHANGE));
}

void TorvanesQtManager::OnContextMenuShowDupNames() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.size() == 1) helpers.front()->ShowDupNames();
}
