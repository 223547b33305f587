// The plug-in's exports as the host calls them, and what loading leaves in the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plugin/plugin.h"
#include "sdk/hostversion.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/plugin.h"
#include "support/torvanes_loaded.h"

namespace {

TEST(PluginExports, AnswerWhatTheHostExpects) {
    LoadTorvanes();
    EXPECT_EQ(LibNumberClasses(), 53);
    ASSERT_NE(LibDescription(), nullptr);
    EXPECT_EQ(std::wstring(LibDescription()), L"Torvanes Node");
    EXPECT_EQ(LibVersion(), host::kLibraryVersion);
    EXPECT_EQ(CanAutoDefer(), 0u);
    EXPECT_EQ(LibShutdown(), 1);
}

TEST(PluginExports, LibraryVersionOfTheConfiguredHost) {
    if (host::kHostVersion == 2025) {
        EXPECT_EQ(LibVersion(), 0x69784200u);
    }
    // The release number in the high half: 22000 for 2020, one thousand more each year.
    EXPECT_EQ(LibVersion() >> 16, static_cast<ULONG>(22000 + (host::kHostVersion - 2020) * 1000));
}

TEST(PluginExports, LoadingRegistersTheClassesAndTheStartupChain) {
    const HINSTANCE module = LoadTorvanes();
    EXPECT_EQ(hInstance, module);
    const auto plugins = host::LoadedPlugins();
    const auto it = std::find_if(plugins.begin(), plugins.end(),
                                 [](const auto& p) { return p.name == "Torvanes.dlo"; });
    ASSERT_NE(it, plugins.end());
    EXPECT_EQ(it->description, L"Torvanes Node");
    EXPECT_EQ(it->numClasses, 53);
    // LibInitialize registered the start-up callback; start-up registered the file-open pair.
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SYSTEM_STARTUP), 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_PRE_OPEN), 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_OPEN), 1);
}

TEST(PluginExports, ShutdownUnregistersNothing) {
    LoadTorvanes();
    LibShutdown();
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SYSTEM_STARTUP), 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_PRE_OPEN), 1);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_FILE_POST_OPEN), 1);
}

TEST(PluginExports, LibraryEntryStoresTheModuleOnlyOnAttach) {
    const HINSTANCE module = LoadTorvanes();
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(hInstance, module);
    // Without a module handle no text can be loaded.
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(LibDescription(), nullptr);
    EXPECT_EQ(DllMain(module, DLL_PROCESS_ATTACH, nullptr), TRUE);
    ASSERT_NE(LibDescription(), nullptr);
}

} // namespace
