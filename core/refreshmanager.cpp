#include "core/windowutil.h"

namespace {
// Constant-initialised, so calls registered during static initialisation are never lost.
ManagerWindowCalls managerWindow;
} // namespace

void SetManagerWindowCalls(const ManagerWindowCalls& calls) {
    managerWindow = calls;
}

void RefreshManager() {
    if (managerWindow.refresh) managerWindow.refresh();
}

bool IsManagerShown() {
    return managerWindow.isShown && managerWindow.isShown();
}

void CloseManager() {
    if (managerWindow.close) managerWindow.close();
}
