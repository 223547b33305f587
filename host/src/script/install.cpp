// Installing the scene's script side: called by the host application at start-up (and by
// tests). The providers and classes are registered once; the interpreter's hooks and the
// scene's globals are set again on every call, so a caller can take them back from whoever
// replaced them.

#include "src/classes/class_scripting.h"
#include "src/script/registry.h"

namespace host::script {

void InstallSceneScripting() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        InstallNodeProvider();
        InstallObjectProviders();
    }
    InstallSceneGlobals();
    InstallLayerManagerGlobal();
    InstallStandardScriptClasses();
    InstallClassScripting();
}

} // namespace host::script
