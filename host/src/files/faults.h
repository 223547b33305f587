#pragma once
// Where the scene-file operations let injected faults fire.

#include "sdk/filefaults.h"

namespace host::files {

// Throws the oldest pending fault injected for the operation at that point.
void MaybeFail(test::FileOperation operation, test::FaultPoint at);

} // namespace host::files
