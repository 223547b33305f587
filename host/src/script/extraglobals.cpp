#include "src/script/extraglobals.h"

namespace host::script {

void InstallExtraGlobals() {
    InstallSceneEventGlobals();
    InstallMaxOpsGlobal();
}

} // namespace host::script
