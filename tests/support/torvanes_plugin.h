#pragma once
// The plug-in as the host loads it, for the programs that link its code (the test programs, the
// fuzzer, the benchmarks): through the host's static-link entry, in the host's order, once per
// program, with start-up broadcast after it. Free of any test framework, so that every such
// program can use it.

#include "sdk/plugin.h"

namespace testsupport {

// Loads the plug-in on the first call; every call answers the first call's result.
const host::PluginLoadResult& LoadTorvanesOnce();

} // namespace testsupport
