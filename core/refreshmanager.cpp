#include "core/windowutil.h"

#include "ui/TorvanesManager.h"

void RefreshManager() {
    RefreshIfVisible();
}
