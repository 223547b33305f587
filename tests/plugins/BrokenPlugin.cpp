// A plug-in built for another host release: maxhost must report it and load the others. Its
// core interface and primitive, registered by static initialisation, must vanish with it.

#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/mxs.h"
#include "sdk/plugin.h"

namespace {

FPInterfaceDesc theBrokenInterface(Interface_ID(0x9D1C0003, 0x5EED0001), L"BrokenPlugin", 0,
                                   nullptr, FP_CORE, {{0, L"Anything", TYPE_VOID}});

maxscript::Value BrokenPrimitive(const maxscript::Args&) {
    return maxscript::Value::Ok();
}
Primitive theBrokenPrimitive(L"BrokenPluginPrimitive", &BrokenPrimitive, 0);

} // namespace

HOST_PLUGIN_EXPORT const wchar_t* LibDescription() {
    return L"Broken Plug-in";
}
HOST_PLUGIN_EXPORT int LibNumberClasses() {
    return 0;
}
HOST_PLUGIN_EXPORT ClassDesc* LibClassDesc(int) {
    return nullptr;
}
HOST_PLUGIN_EXPORT ULONG LibVersion() {
    return 0x12345678;
}
