#pragma once
// Parameter-block parameters as script properties of their owners (and of blocks themselves),
// by internal name: `$box.length`, `mtl.diffuseMap = bitmaptexture ...`.

#include "sdk/scriptwrap.h"

namespace host::script {

// The provider for every target; registered by InstallClassScripting.
Provider ParamBlockProvider();

} // namespace host::script
