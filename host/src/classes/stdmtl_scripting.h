#pragma once
// The standard material's map channels as script properties (`maps`, `diffuseMap`, ...).

#include "sdk/scriptwrap.h"

namespace host::script {

// The provider for the standard material's class; registered by InstallClassScripting.
Provider StandardMaterialProvider();

} // namespace host::script
