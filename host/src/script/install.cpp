// Installing the scene's script side. Providers, globals and classes are registered once; the
// interpreter's hooks, the bridges and the global-name resolver are set on every call, so a
// caller takes them back from whoever replaced them.

#include "sdk/inode.h"
#include "src/classes/class_scripting.h"
#include "src/script/registry.h"

namespace host::script {

void InstallSceneScripting() {
    // InstallScriptBridge calls back here.
    static bool installing = false;
    if (installing) return;
    installing = true;
    static bool registered = false;
    if (!registered) {
        registered = true;
        InstallNodeProvider();
        InstallObjectProviders();
        InstallMixinProvider();
        InstallSceneGlobals();
        InstallLayerManagerGlobal();
        InstallStandardScriptClasses();
        AddScriptNameResolver(FindSceneGlobal);
    }
    InstallClassScripting();
    SetScriptNodeBridge([](INode* node) { return Wrap(node); },
                        [](const maxscript::Value& v) { return UnwrapNode(v); });
    SetScriptTargetBridge(
        [](ReferenceTarget* target) -> std::optional<maxscript::Value> { return Wrap(target); });
    InstallSceneHooks();
    // The scene's global names are answered through the bridge's resolver.
    InstallScriptBridge();
    installing = false;
}

} // namespace host::script
