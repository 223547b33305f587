#include "ui/TorvanesManager.h"

#include "sdk/mxs.h"

maxscript::Value OpenTorvanesManager(const maxscript::Args& args) {
    const std::size_t given = args.Count() + args.keywords.size();
    if (given != 0) throw ArgCountError(L"OpenTorvanesManager", 0, given);
    return maxscript::Value::Ok();
}

void RefreshIfVisible() {}

bool IsManagerWindowVisible() {
    return false;
}

void CloseManagerWindow() {}

namespace {
Primitive openTorvanesManager(L"OpenTorvanesManager", &OpenTorvanesManager, 0);
}
