#include "ui/TorvanesManager.h"

#include "ui/TorvanesQtManager.h"
#include "ui/hostwidgets.h"

#include "core/codes.h"
#include "core/opstate.h"
#include "core/windowutil.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"

TorvanesQtManager* ManagerWindow = nullptr;

maxscript::Value OpenTorvanesManager(const maxscript::Args& args) {
    const std::size_t given = args.Count() + args.keywords.size();
    if (given != 0) throw ArgCountError(L"OpenTorvanesManager", 0, given);
    if (!ManagerWindow) {
        ManagerWindow = new TorvanesQtManager(HostMainWidget());
        ManagerWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        // The host deletes its main window, and this one with it, only at its very end; from
        // then on nothing may reach the window.
        QObject::connect(ManagerWindow, &QObject::destroyed, [] { ManagerWindow = nullptr; });
    } else if (ManagerWindow->isVisible()) {
        ManagerWindow->saveGeometry();
    }
    ManagerWindow->show();
    ManagerWindow->raise();
    ManagerWindow->activateWindow();
    ManagerWindow->PopulateReferences();
    return maxscript::Value::Ok();
}

namespace {

bool refreshAtOperationEnd = false;

void RefreshAtOperationEnd(void*, NotifyInfo*) {
    UnRegisterNotification(&RefreshAtOperationEnd, nullptr, OperationEndNotification);
    refreshAtOperationEnd = false;
    RefreshIfVisible();
}

// An operation runs (it is not ending): every reference it loads or unloads would ask for a
// refresh of its own.
bool OperationRuns() {
    return GetOperationOpenFlag() && GetOperationState() != OpBracketEnd;
}

} // namespace

void RefreshIfVisible(void*, NotifyInfo*) {
    if (!ManagerWindow || !ManagerWindow->isVisible()) return;
    if (OperationRuns()) {
        // One refresh when the operation ends, however many it asks for.
        if (!refreshAtOperationEnd)
            RegisterNotification(&RefreshAtOperationEnd, nullptr, OperationEndNotification);
        refreshAtOperationEnd = true;
        return;
    }
    ManagerWindow->PopulateReferences();
}

void RefreshOnHelperRenamed(void*, NotifyInfo* info) {
    if (!info || !info->callParam) return;
    const auto* rename = static_cast<const NotifyNodeRename*>(info->callParam);
    TorvanesHelper* helper = rename->node ? GetTorvanesHelperOf(rename->node) : nullptr;
    if (helper && !helper->IsMadeForWrite()) RefreshIfVisible();
}

void SaveGeometryOnNotify(void*, NotifyInfo*) {
    if (ManagerWindow) ManagerWindow->saveGeometry();
}

bool IsManagerWindowVisible() {
    return ManagerWindow && ManagerWindow->isVisible();
}

void CloseManagerWindow() {
    if (ManagerWindow && ManagerWindow->isVisible()) ManagerWindow->close();
}

namespace {
Primitive openTorvanesManager(L"OpenTorvanesManager", &OpenTorvanesManager, 0);

// The layers below reach the window through the calls of core/windowutil.h.
[[maybe_unused]] const bool callsRegistered = [] {
    SetManagerWindowCalls({.refresh = [] { RefreshIfVisible(); },
                           .isShown = &IsManagerWindowVisible,
                           .close = &CloseManagerWindow});
    return true;
}();
} // namespace
