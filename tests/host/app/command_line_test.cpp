#include "sdk/hostoptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, DefaultsAndScripts) {
    const host::HostOptions o = host::ParseCommandLine({"a.ms", "b.ms"}, "/default/plugins");
    EXPECT_EQ(o.pluginDir, "/default/plugins");
    EXPECT_TRUE(o.iniFile.empty());
    EXPECT_FALSE(o.quiet);
    EXPECT_FALSE(o.networkServer);
    EXPECT_FALSE(o.gui);
    EXPECT_TRUE(o.windowImagesDir.empty());
    ASSERT_EQ(o.scripts.size(), 2u);
    EXPECT_EQ(o.scripts[1], "b.ms");
}

TEST(CommandLine, EveryOption) {
    const host::HostOptions o = host::ParseCommandLine(
        {"--plugins", "p", "--ini", "x.ini", "--quiet", "--server", "--answers", "a.txt", "--gui",
         "--window-images", "pictures", "s.ms"},
        "d");
    EXPECT_EQ(o.pluginDir, "p");
    EXPECT_EQ(o.iniFile, "x.ini");
    EXPECT_EQ(o.answersFile, "a.txt");
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.networkServer);
    EXPECT_TRUE(o.gui);
    EXPECT_EQ(o.windowImagesDir, "pictures");
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.scripts.size(), 1u);
    EXPECT_TRUE(host::ParseCommandLine({"--help"}, "d").help);
}

TEST(CommandLine, FreshWorkGivesTheIniFileAndWorkFolderUnlessSetOtherwise) {
    const host::HostOptions fresh = host::ParseCommandLine({"--fresh-work", "w"}, "d");
    EXPECT_EQ(fresh.freshWorkDir, "w");
    EXPECT_EQ(fresh.workDir, "w");
    EXPECT_EQ(fresh.iniFile, std::filesystem::path("w") / "3dsmax.ini");

    const host::HostOptions withIni =
        host::ParseCommandLine({"--ini", "own.ini", "--fresh-work", "w"}, "d");
    EXPECT_EQ(withIni.iniFile, "own.ini");
}

TEST(CommandLine, BadArgumentsAreNamed) {
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"--plugins"}, "option --plugins needs a value"},
        {{"--ini", ""}, "option --ini needs a value"},
        {{"--window-images"}, "option --window-images needs a value"},
        {{"--verbose"}, "unknown option --verbose"},
    };
    for (const auto& c : cases) {
        try {
            host::ParseCommandLine(c.args, "d");
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
