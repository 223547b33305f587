// The plug-in files built from tests/plugins, loaded with dlopen as maxhost loads them.

#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/mxs.h"
#include "sdk/plugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using ::testing::HasSubstr;

namespace {

const std::string kPluginDir = TORVANES_TEST_PLUGIN_DIR;

class DlopenPlugin : public ::testing::Test {
protected:
    void TearDown() override { host::Shutdown(); }
};

TEST_F(DlopenPlugin, LoadsTheTestPluginAndItsResources) {
    const host::PluginLoadResult r = host::LoadPluginFile(kPluginDir + "/TestPlugin.dlo");
    ASSERT_TRUE(r.loaded) << r.reason;
    EXPECT_EQ(r.name, "TestPlugin.dlo");
    ClassDesc* counter = host::FindClassByName(L"TestCounter");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->HInstance(), r.module);
    EXPECT_STREQ(counter->Category(), L"Tests");
    EXPECT_EQ(counter->NumInterfaces(), 1);
    EXPECT_NE(host::FindCoreInterface(L"TestPlugin"), nullptr);
    EXPECT_NE(host::FindPrimitive(L"TestPluginHello"), nullptr);

    wchar_t text[64];
    EXPECT_EQ(LoadStringW(r.module, 3, text, 64), 11);
    EXPECT_STREQ(text, L"TestCounter");
    EXPECT_NE(host::FindDialogTemplate(r.module, 3), nullptr);
    // The library's own file, as a plug-in finds what is installed beside it.
    wchar_t file[4096];
    ASSERT_GT(GetModuleFileNameW(r.module, file, 4096), 0u);
    EXPECT_EQ(std::filesystem::path(file),
              std::filesystem::absolute(kPluginDir + "/TestPlugin.dlo"));

    const auto loaded = host::LoadedPlugins();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].description, L"Test Plug-in");
    EXPECT_EQ(loaded[0].numClasses, 3);
}

TEST_F(DlopenPlugin, ARefusedPluginLeavesNothingBehind) {
    const host::PluginLoadResult r = host::LoadPluginFile(kPluginDir + "/BrokenPlugin.dlo");
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.name, "BrokenPlugin.dlo");
    EXPECT_THAT(r.reason, HasSubstr("LibVersion 0x12345678 does not match"));
    // Its static initialisation registered these; closing the library took them away again.
    EXPECT_EQ(host::FindCoreInterface(L"BrokenPlugin"), nullptr);
    EXPECT_EQ(host::FindPrimitive(L"BrokenPluginPrimitive"), nullptr);
}

TEST_F(DlopenPlugin, FolderLoadsInNameOrderAndReportsEachFailure) {
    std::wstring heard;
    auto previous = maxscript::SetListenerSink([&heard](const std::wstring& t) { heard += t; });
    const auto results = host::LoadPluginFolder(kPluginDir);
    maxscript::SetListenerSink(previous);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].name, "BrokenPlugin.dlo");
    EXPECT_FALSE(results[0].loaded);
    // It registered a start-up callback before refusing: the broadcast must not reach it.
    EXPECT_EQ(results[1].name, "RefusingPlugin.dlo");
    EXPECT_EQ(results[1].reason, "LibInitialize answered 0");
    EXPECT_EQ(heard.find(L"refused plug-in"), std::wstring::npos);
    EXPECT_EQ(results[2].name, "TestPlugin.dlo");
    EXPECT_TRUE(results[2].loaded);
    FPValue seen;
    ASSERT_TRUE(
        ExecuteMAXScriptScript(L"TestPlugin.StartupSeen", kScriptSourceNonEmbedded, FALSE, &seen));
    EXPECT_EQ(seen.type, TYPE_BOOL);
    EXPECT_TRUE(seen.b);
}

TEST_F(DlopenPlugin, FilesThatAreNoLibrariesAreReported) {
    const auto missing = host::LoadPluginFile(kPluginDir + "/Missing.dlo");
    EXPECT_FALSE(missing.loaded);
    EXPECT_THAT(missing.reason, HasSubstr("Missing.dlo"));
    const auto folder = host::LoadPluginFolder(kPluginDir + "/no-such-folder");
    ASSERT_EQ(folder.size(), 1u);
    EXPECT_THAT(folder[0].reason, HasSubstr("the plug-in folder cannot be read"));
}

} // namespace
