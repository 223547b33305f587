#include "src/script/extraglobals.h"

namespace host::script {

void InstallExtraGlobals() {
    InstallSceneEventGlobals();
    InstallMaxOpsGlobal();
    InstallPanelGlobals();
    InstallMtlEditorGlobals();
}

} // namespace host::script
