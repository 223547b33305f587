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
    InstallLocalDataGlobals();
    InstallSkinOps();
    InstallBipedGlobal();
}

} // namespace host::script
