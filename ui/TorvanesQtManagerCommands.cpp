// The manager's commands on whole references: add, reload, remove, reset, duplicate and merge,
// the advanced-reset window, the duplicated-names switch, help and about. Each works on the
// table's selection as it was when the command began; operations that refresh the window while
// they run do not change that list.

#include "ui/TorvanesQtManager.h"

#include "core/settings.h"
#include "helper/TorvanesHelper.h"
#include "helper/TorvanesInterface.h"
#include "helper/helperdialogs.h"
#include "helper/referencetools.h"
#include "helper/userguide.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "ui/TorvanesQtAdvancedReset.h"
#include "ui/hostwidgets.h"
#include "ui/qtcalls.h"

#include <QUrl>

#include <algorithm>

namespace {

bool ShowsProxyInViewport(TorvanesHelper* helper) {
    IParamBlock2* block = helper->GetParamBlock(0);
    if (!block) return false;
    int value = 0;
    Interval valid = FOREVER;
    block->GetValue(kHelperUseProxyInViewport, 0, value, valid);
    return value != 0;
}

// Whether the helper still belongs to a node of the scene. An operation on one reference can take
// others with it (a reference nested in another's content goes when that content goes), so each
// selected reference is looked for again before its turn.
bool InScene(INode* node, TorvanesHelper* helper) {
    if (!node) return false;
    if (GetTorvanesHelperOf(node) == helper) return true;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        if (InScene(node->GetChildNode(i), helper)) return true;
    return false;
}

bool InScene(TorvanesHelper* helper) {
    Interface* ip = GetCOREInterface();
    return ip && InScene(ip->GetRootNode(), helper);
}

} // namespace

void TorvanesQtManager::OnAddPressed() {
    AddTorvaneDialog();
    PopulateReferences();
}

void TorvanesQtManager::OnReloadPressed() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.empty()) return;
    for (TorvanesHelper* helper : helpers)
        if (InScene(helper)) helper->Reload();
    PopulateReferences();
}

void TorvanesQtManager::OnRemovePressed() {
    const std::vector<INode*> nodes = getSelectedNodes();
    if (nodes.empty()) return;
    if (!AskYesNo(this, QStringLiteral("Remove Reference"),
                  QStringLiteral("Are you sure you want to remove the selected references?, this "
                                 "operation can't be undone.")))
        return;
    INodeTab all;
    for (INode* node : nodes)
        all.Append(1, &node);
    // Each helper dismisses its reference as its node goes.
    GetCOREInterface9()->DeleteNodes(all, true, true, false);
    PopulateReferences();
}

void TorvanesQtManager::OnResetPressed() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.empty()) return;
    if (!AskYesNo(this, QStringLiteral("Reset Reference"),
                  QStringLiteral("Are you sure you want to reset the selected references?, this "
                                 "operation can't be undone.")))
        return;
    for (TorvanesHelper* helper : helpers)
        if (InScene(helper)) helper->Reset();
    PopulateReferences();
}

void TorvanesQtManager::OnDuplicatePressed() {
    const std::vector<INode*> selected = getSelectedNodes();
    if (selected.empty()) return;
    // In row order, each selected node's place in the helper list. The table also lists helpers
    // wrapped by a modifier, which that list leaves out, so a row number is not an index.
    const Tab<INode*> all = GetAllTorvanes();
    Tab<int> indices;
    for (int row = 0; row < static_cast<int>(rowNodes.size()); ++row) {
        INode* node = rowNode(row);
        if (!node || std::find(selected.begin(), selected.end(), node) == selected.end()) continue;
        for (int i = 0; i < all.Count(); ++i) {
            if (all[i] != node) continue;
            indices.Append(1, &i);
            break;
        }
    }
    if (indices.Count() > 0) DuplicateTorvanes(indices);
    PopulateReferences();
}

void TorvanesQtManager::OnMergePressed() {
    const std::vector<TorvanesHelper*> helpers = getSelectedHelpers();
    if (helpers.empty()) return;
    const bool proxies = std::any_of(helpers.begin(), helpers.end(), ShowsProxyInViewport);
    const bool yes =
        proxies
            ? AskYesNo(this, QStringLiteral("Merge References and Proxies"),
                       QStringLiteral("One or more selected references are used as Proxy in the "
                                      "viewport.\n\nThe Proxy will be merged for those "
                                      "references, this action can't be undone.\n\nDo you want "
                                      "to continue?"),
                       true)
            : AskYesNo(this, QStringLiteral("Merge Reference"),
                       QStringLiteral("Are you sure you want to merge the selected references?, "
                                      "this operation can't be undone."));
    if (!yes) return;
    for (TorvanesHelper* helper : helpers)
        if (InScene(helper)) helper->Merge();
    PopulateReferences();
}

void TorvanesQtManager::OnAdvancedReset() {
    if (!AdvancedResetWindow) {
        QWidget* parent = HostMainWidget();
        AdvancedResetWindow = new TorvanesQtAdvancedReset(parent ? parent : this);
    }
    AdvancedResetWindow->show();
    AdvancedResetWindow->raise();
    AdvancedResetWindow->activateWindow();
}

void TorvanesQtManager::OnToggleShowDupNamesWarnings(bool checked) {
    SetShowDuplicatedNamesWarning(checked ? 1 : 0);
}

void TorvanesQtManager::OnHelp() {
    // The user guide beside the plug-in; without one (the host knows no file of the plug-in)
    // there is nothing to open.
    const WStr page = UserGuidePath();
    if (!page.isNull()) OpenInBrowser(QUrl::fromLocalFile(QString::fromWCharArray(page.data())));
}

void TorvanesQtManager::OnAbout() {
    ShowAboutBox();
}
