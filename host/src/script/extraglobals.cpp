#include "src/script/extraglobals.h"

namespace host::script {

void InstallExtraGlobals() {
    InstallSceneEventGlobals();
}

} // namespace host::script
