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
    InstallMtlBaseProperties();
    InstallTextShapeProperties();
    InstallPrivateMapScripting();
    InstallXRefScripting();
    InstallStandInObjectGlobals();
}

} // namespace host::script
