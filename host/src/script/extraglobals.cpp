#include "src/script/extraglobals.h"

namespace host::script {

void InstallExtraGlobals() {
    InstallSceneEventGlobals();
    InstallMaxOpsGlobal();
    InstallPanelGlobals();
    InstallMtlEditorGlobals();
    InstallToolGlobals();
    InstallSceneFlagGlobals();
    InstallHostTestGlobals();
    InstallBipedGlobal();
    InstallStandInObjectGlobals();
}

} // namespace host::script
