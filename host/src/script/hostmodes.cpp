// The host's run modes from scripts: quiet mode (which counts the network-render-server mode,
// as the core interface does by default) and the server mode itself, both set at start-up.

#include "sdk/interface.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::Value;

void InstallHostModeGlobals() {
    SetSceneFunction(L"GetQuietMode", [](const Args& args) {
        args.ExpectCount(0);
        return Value::Bool(GetCOREInterface()->GetQuietMode() != FALSE);
    });
    SetSceneFunction(L"SetQuietMode", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsBool()) maxscript::ThrowConversionError(args[0], L"BooleanClass");
        GetCOREInterface()->SetQuietMode(args[0].AsBool() ? TRUE : FALSE);
        return Value::Ok();
    });
    SetSceneFunction(L"IsNetServer", [](const Args& args) {
        args.ExpectCount(0);
        return Value::Bool(GetCOREInterface()->IsNetworkRenderServer() != FALSE);
    });
}

} // namespace host::script
