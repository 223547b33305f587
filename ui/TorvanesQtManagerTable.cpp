// The manager's reference table: one row per helper node in depth-first order, the row
// selection kept in each helper's SelectedInManager.

#include "ui/TorvanesQtManager.h"

#include "core/stringtable.h"
#include "helper/TorvanesHelper.h"
#include "resources/resource.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"

#include <QAction>
#include <QItemSelectionModel>

#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace {

// The helper's parameter block, or null (no helper, or a helper without a block).
IParamBlock2* BlockOf(INode* node) {
    TorvanesHelper* helper = node ? GetTorvanesHelperOf(node) : nullptr;
    return helper ? helper->GetParamBlock(0) : nullptr;
}

int IntParam(IParamBlock2* block, ParamID id) {
    int value = 0;
    Interval valid = FOREVER;
    block->GetValue(id, 0, value, valid);
    return value;
}

QString StringParam(IParamBlock2* block, ParamID id) {
    const wchar_t* text = block->GetStr(id, 0, 0);
    return text ? QString::fromWCharArray(text) : QString();
}

QString YesNo(bool on) {
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Sets a flag for the lifetime of the guard.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = saved_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// A rebuilt table keeps the place it was scrolled to. A row that has come to be selected is
// scrolled into view (the first of them); otherwise, when none of the selected rows is in sight,
// the first selected row is.
void TableKeepPlaceAndSelectionInSight(QTableWidget* table, int scrolled, int firstNewlySelected) {
    // The scroll range follows the new rows now rather than at the next paint.
    table->doItemsLayout();
    table->verticalScrollBar()->setValue(scrolled);
    if (firstNewlySelected >= 0) {
        table->scrollTo(table->model()->index(firstNewlySelected, 0),
                        QAbstractItemView::EnsureVisible);
        return;
    }
    const QModelIndexList selected = table->selectionModel()->selectedRows(0);
    if (selected.isEmpty()) return;
    const QRect visible = table->viewport()->rect();
    for (const QModelIndex& index : selected)
        if (visible.contains(table->visualRect(index))) return;
    QModelIndex first = selected.front();
    for (const QModelIndex& index : selected)
        if (index.row() < first.row()) first = index;
    table->scrollTo(first, QAbstractItemView::EnsureVisible);
}

} // namespace

void TorvanesQtManager::collectHelperNodes(INode* node, std::vector<INode*>& out) {
    if (!node) return;
    if (TorvanesHelper* helper = GetTorvanesHelperOf(node); helper && !helper->IsMadeForWrite())
        out.push_back(node);
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        collectHelperNodes(node->GetChildNode(i), out);
}

INode* TorvanesQtManager::rowNode(int row) const {
    if (row < 0 || row >= static_cast<int>(rowNodes.size()) ||
        row >= static_cast<int>(rowSerials.size()))
        return nullptr;
    INode* node = rowNodes[row];
    return host::IsLive(node, rowSerials[row]) ? node : nullptr;
}

std::vector<INode*> TorvanesQtManager::getSelectedNodes() {
    std::vector<INode*> nodes;
    if (!table || !table->selectionModel()) return nodes;
    for (const QModelIndex& index : table->selectionModel()->selectedRows(0))
        if (INode* node = rowNode(index.row())) nodes.push_back(node);
    return nodes;
}

std::vector<TorvanesHelper*> TorvanesQtManager::getSelectedHelpers() {
    std::vector<TorvanesHelper*> helpers;
    for (INode* node : getSelectedNodes())
        if (TorvanesHelper* helper = GetTorvanesHelperOf(node)) helpers.push_back(helper);
    return helpers;
}

void TorvanesQtManager::PopulateReferences() {
    if (!table || writingSelection) return;
    QItemSelectionModel* selection = table->selectionModel();
    const int scrolled = table->verticalScrollBar()->value();
    int firstNewlySelected = -1;
    {
        FlagGuard updating(updatingControls);
        const bool tableBlocked = table->blockSignals(true);
        const bool selectionBlocked = selection->blockSignals(true);
        table->setRowCount(0);
        rowNodes.clear();
        rowSerials.clear();
        Interface* ip = GetCOREInterface();
        if (!ip) {
            selection->blockSignals(selectionBlocked);
            table->blockSignals(tableBlocked);
            return;
        }
        collectHelperNodes(ip->GetRootNode(), rowNodes);
        for (INode* node : rowNodes)
            rowSerials.push_back(node->HostSerial());
        table->setRowCount(static_cast<int>(rowNodes.size()));
        for (int row = 0; row < static_cast<int>(rowNodes.size()); ++row) {
            INode* node = rowNodes[row];
            QString texts[6] = {QString::fromWCharArray(node->GetName()), YesNo(true), YesNo(false),
                                YesNo(false)};
            bool selected = false;
            if (IParamBlock2* block = BlockOf(node)) {
                texts[1] = YesNo(IntParam(block, kHelperActive) != 0);
                texts[2] = YesNo(IntParam(block, kHelperUseProxyInViewport) != 0);
                texts[3] = YesNo(IntParam(block, kHelperUseProxyInRender) != 0);
                texts[kFileNameColumn] = StringParam(block, kHelperFileName);
                texts[kProxyFileNameColumn] = StringParam(block, kHelperProxyFileName);
                selected = GetTorvanesHelperOf(node)->GetSelectedInManager() != 0;
            }
            for (int column = 0; column < 6; ++column) {
                auto* item = new QTableWidgetItem(texts[column]);
                if (column >= 1 && column <= 3) item->setTextAlignment(Qt::AlignCenter);
                if ((column == kFileNameColumn || column == kProxyFileNameColumn) &&
                    !texts[column].isEmpty())
                    item->setToolTip(texts[column]);
                table->setItem(row, column, item);
            }
            if (!selected) continue;
            selection->select(table->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (firstNewlySelected < 0 && std::find(shownSelection.begin(), shownSelection.end(),
                                                    node->GetHandle()) == shownSelection.end())
                firstNewlySelected = row;
        }
        selection->blockSignals(selectionBlocked);
        table->blockSignals(tableBlocked);
    }
    TableKeepPlaceAndSelectionInSight(table, scrolled, firstNewlySelected);
    OnSelectionChanged();
}

void TorvanesQtManager::OnSelectionChanged() {
    if (!updatingControls && table && table->selectionModel()) {
        QItemSelectionModel* selection = table->selectionModel();
        theHold.Begin();
        {
            // Each write makes the helper ask for a refresh; the table stays as it is.
            FlagGuard writing(writingSelection);
            for (int row = 0; row < static_cast<int>(rowNodes.size()); ++row) {
                IParamBlock2* block = BlockOf(rowNode(row));
                if (!block) continue;
                const int selected = selection->isRowSelected(row, QModelIndex()) ? 1 : 0;
                if (IntParam(block, kHelperSelectedInManager) != selected)
                    block->SetValue(kHelperSelectedInManager, 0, selected, 0);
            }
        }
        theHold.Accept(LoadResourceString(IDS_UNDO_TORVANE_SELECTION_CHANGE));
    }
    const std::vector<INode*> selectedNodes = getSelectedNodes();
    shownSelection.clear();
    for (INode* node : selectedNodes)
        shownSelection.push_back(node->GetHandle());
    const bool any = !selectedNodes.empty();
    for (QToolButton* button :
         {buttonReload, buttonRemove, buttonReset, buttonDuplicate, buttonMerge})
        if (button) button->setEnabled(any);
    for (QAction* action : {actionReload, actionRemove, actionReset, actionDuplicate, actionMerge})
        if (action) action->setEnabled(any);
    RefreshProperties();
}
