// Installing the scene's script side. Providers, globals and classes are registered once; the
// interpreter's hooks and the global-name resolver are set on every call, so a caller takes
// them back from whoever replaced them.

#include "src/classes/class_scripting.h"
#include "src/objects/splineshape.h"
#include "src/script/controllerprops.h"
#include "src/script/everydayglobals.h"
#include "src/script/extraglobals.h"
#include "src/script/matrixvalue.h"
#include "src/script/modellingglobals.h"
#include "src/script/registry.h"
#include "src/script/scenecontexts.h"
#include "src/script/userscriptglobals.h"

namespace host::script {

void InstallSceneScripting() {
    // InstallScriptBridge calls back here.
    static bool installing = false;
    if (installing) return;
    installing = true;
    static bool registered = false;
    if (!registered) {
        registered = true;
        InstallModellingProviders();
        // Before the node's own table's fallback to the base object's properties.
        InstallNodeObjectProperties();
        InstallNodeProvider();
        InstallGeometryValues();
        InstallNodeFunctions();
        InstallSelectionSetsGlobal();
        InstallObjectProviders();
        InstallMixinProvider();
        InstallSceneGlobals();
        InstallHostModeGlobals();
        InstallLayerManagerGlobal();
        InstallRefsGlobal();
        InstallStandardScriptClasses();
        InstallExtraGlobals();
        InstallModellingGlobals();
        InstallEverydayGlobals();
        InstallUserScriptGlobals();
        InstallMatrixValues();
        InstallControllerProperties();
        InstallListControllerScripting();
        InstallMorpherScripting();
        InstallTextPlusScripting();
        InstallCameraScripting();
        InstallLightScripting();
        InstallSplineFunctions();
        InstallLookAtProperties();
        InstallScatterProperties();
        InstallScatterPluginProperties();
        InstallCATScripting();
        AddScriptNameResolver(FindSceneGlobal);
    }
    InstallClassScripting();
    InstallClassAliases();
    InstallSceneHooks();
    InstallSceneContexts();
    // The scene's global names are answered through the bridge's resolver.
    InstallScriptBridge();
    installing = false;
}

} // namespace host::script
