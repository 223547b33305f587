#pragma once
// One run of the host application: start-up, the scripts or the listener, shut-down.

#include "sdk/hostoptions.h"

namespace maxhost {

// Answers the process exit status: 0, 1 after an uncaught script error, 2 when start-up failed.
int RunSession(const host::HostOptions& options);

} // namespace maxhost
