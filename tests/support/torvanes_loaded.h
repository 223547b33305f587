#pragma once
// The plug-in loaded for a GoogleTest program that links its code.

#include <gtest/gtest.h>

#include "sdk/maxtypes.h"
#include "support/torvanes_plugin.h"

// Loads the plug-in on the first call (a failure fails the calling test); answers its module
// handle.
inline HINSTANCE LoadTorvanes() {
    const host::PluginLoadResult& result = testsupport::LoadTorvanesOnce();
    EXPECT_TRUE(result.loaded) << result.reason;
    return result.module;
}
