// The host's modes as scripts see them: quiet mode and the network-render-server flag.

#include "sdk/interface.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::Value;

namespace {

// Quiet as the core interface answers by default: also on a network render server.
Value GetQuietModeFn(const Args& args) {
    args.ExpectCount(0);
    return Value::Bool(GetCOREInterface()->GetQuietMode() != FALSE);
}

Value SetQuietModeFn(const Args& args) {
    args.ExpectCount(1);
    GetCOREInterface()->SetQuietMode(args[0].ToBool() ? TRUE : FALSE);
    return Value::Ok();
}

Value IsNetServerFn(const Args& args) {
    args.ExpectCount(0);
    return Value::Bool(GetCOREInterface()->IsNetworkRenderServer() != FALSE);
}

} // namespace

void InstallHostModeGlobals() {
    SetSceneFunction(L"GetQuietMode", GetQuietModeFn);
    SetSceneFunction(L"SetQuietMode", SetQuietModeFn);
    SetSceneFunction(L"IsNetServer", IsNetServerFn);
}

} // namespace host::script
