#pragma once
// Parameters of first-generation blocks as script properties of their owners (and of the
// blocks themselves), by the parameter's name: `$sphere01.radius`.

#include "sdk/scriptwrap.h"

namespace host::script {

// The provider for every target; registered by InstallClassScripting.
Provider ParamBlock1Provider();

} // namespace host::script
