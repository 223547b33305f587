// The interpreter's MAXScript test programs (tests/scripts/host/maxscript_*.ms), run through
// RunFile with a fresh INI file: they need no scene, so they run here as well as in maxhost.

#include "script_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace maxscript::testing {
namespace {

namespace fs = std::filesystem;

class ScriptProgramTest : public ScriptTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        folder = fs::temp_directory_path() / ("msl_program_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        SetMaxIniFile(folder / "3dsmax.ini");
    }
    void TearDown() override {
        fs::remove_all(folder);
        ScriptTest::TearDown();
    }
    fs::path folder;
};

TEST_P(ScriptProgramTest, RunsWithoutAScriptError) {
    const char* data = std::getenv("TORVANES_TEST_DATA");
    ASSERT_NE(data, nullptr) << "TORVANES_TEST_DATA is not set";
    fs::path script = fs::path(data).parent_path() / "scripts" / "host" / GetParam();
    ASSERT_TRUE(fs::exists(script)) << script;
    EXPECT_TRUE(RunFile(script)) << ::testing::PrintToString(output);
    EXPECT_NE(output.find(L"all checks passed"), std::wstring::npos)
        << ::testing::PrintToString(output);
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptProgramTest,
                         ::testing::Values("maxscript_language.ms", "maxscript_ini.ms",
                                           "maxscript_errors.ms"));

TEST_F(ScriptTest, RunFileReportsAMissingFile) {
    EXPECT_FALSE(RunFile("/nonexistent/script.ms"));
    EXPECT_EQ(output, L"-- Runtime error: cannot open script file: /nonexistent/script.ms\n");
}

} // namespace
} // namespace maxscript::testing
