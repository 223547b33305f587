// The plug-in loaded by the host in its order: the library entry first, the classes before
// LibInitialize, and the file-open callbacks only once the host has started up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/plugin.h"
#include "resources/resources.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/plugin.h"

namespace {

std::vector<std::string> calls;

// The plug-in's exports, each noting its call before it runs.
host::PluginExports LoggedExports() {
    host::PluginExports e;
    e.name = "Torvanes.dlo";
    e.DllMain = [](HINSTANCE m, DWORD reason, void* reserved) {
        calls.push_back("DllMain");
        return DllMain(m, reason, reserved);
    };
    e.LibDescription = [] {
        calls.push_back("LibDescription");
        return LibDescription();
    };
    e.LibNumberClasses = [] {
        calls.push_back("LibNumberClasses");
        return LibNumberClasses();
    };
    e.LibClassDesc = [](int i) {
        calls.push_back("LibClassDesc " + std::to_string(i));
        return LibClassDesc(i);
    };
    e.LibVersion = [] {
        calls.push_back("LibVersion");
        return LibVersion();
    };
    e.LibInitialize = [] {
        calls.push_back("LibInitialize");
        return LibInitialize();
    };
    e.LibShutdown = &LibShutdown;
    e.CanAutoDefer = [] {
        calls.push_back("CanAutoDefer");
        return CanAutoDefer();
    };
    e.HostResourceTable = &HostResourceTable;
    return e;
}

TEST(PluginLoading, HostCallsTheExportsInItsOrder) {
    if (!host::LoadedPlugins().empty()) GTEST_SKIP() << "the plug-in is loaded in this process";
    const host::PluginLoadResult result = host::LoadPlugin(LoggedExports());
    ASSERT_TRUE(result.loaded) << result.reason;

    std::vector<std::string> expected = {"DllMain", "LibVersion", "CanAutoDefer",
                                         "LibNumberClasses"};
    for (int i = 0; i < 53; ++i)
        expected.push_back("LibClassDesc " + std::to_string(i));
    expected.push_back("LibInitialize");
    EXPECT_THAT(calls, ::testing::ElementsAreArray(expected));
    EXPECT_EQ(hInstance, result.module);

    // LibInitialize registered the start-up callback only; start-up registers the file-open pair.
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SYSTEM_STARTUP), 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_PRE_OPEN), 0);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_OPEN), 0);
    host::BroadcastSystemStartup();
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_PRE_OPEN), 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_OPEN), 1);
}

} // namespace
