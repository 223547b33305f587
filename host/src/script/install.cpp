// Installing the scene's script side. Providers, globals and classes are registered once; the
// interpreter's hooks and the bridges can be set again by tests that replaced them.

#include "sdk/inode.h"
#include "src/script/registry.h"

namespace host::script {
namespace {

void InstallHooksAndBridges() {
    SetScriptNodeBridge([](INode* node) { return Wrap(node); },
                        [](const maxscript::Value& v) { return UnwrapNode(v); });
    SetScriptTargetBridge(
        [](ReferenceTarget* target) -> std::optional<maxscript::Value> { return Wrap(target); });
    InstallSceneHooks();
}

} // namespace

void InstallSceneScripting() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    InstallNodeProvider();
    InstallObjectProviders();
    InstallMixinProvider();
    InstallSceneGlobals();
    InstallLayerManagerGlobal();
    InstallStandardScriptClasses();
    AddScriptNameResolver(FindSceneGlobal);
    InstallHooksAndBridges();
}

namespace test {
void ReinstallSceneScripting() {
    InstallScriptBridge();
    InstallHooksAndBridges();
}
} // namespace test

} // namespace host::script
