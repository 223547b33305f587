// Installing the scene's script side. Providers, globals and classes are registered once; the
// interpreter's hooks and the bridges can be set again by tests that replaced them.

#include "src/classes/class_scripting.h"
#include "sdk/inode.h"
#include "src/script/registry.h"

namespace host::script {
namespace {

void InstallHooksAndBridges() { InstallSceneHooks(); }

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
    InstallRefsGlobal();
    InstallStandardScriptClasses();
    InstallClassScripting();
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
