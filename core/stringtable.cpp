#include "core/stringtable.h"

#include "core/module.h"
#include "sdk/resources.h"

namespace {
wchar_t sharedBuffer[512];
}

const wchar_t* LoadResourceString(UINT id) {
    if (!hInstance) return nullptr;
    if (LoadStringW(hInstance, id, sharedBuffer, 512) == 0) return nullptr;
    return sharedBuffer;
}
