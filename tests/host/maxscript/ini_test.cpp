// The INI store through GetINISetting/SetINISetting: exact file contents, values kept
// unchanged, case-sensitive names, and bad input refused without touching the file.

#include "script_fixture.h"

#include "maxscript/ini_file.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace maxscript::testing {
namespace {

namespace fs = std::filesystem;

class IniTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        folder = fs::temp_directory_path() /
                 ("msl_ini_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        ini = folder / "3dsmax.ini";
        SetMaxIniFile(ini);
    }
    void TearDown() override {
        fs::remove_all(folder);
        ScriptTest::TearDown();
    }

    std::string FileText() const {
        std::ifstream in(ini, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) const { std::ofstream(ini, std::ios::binary) << text; }

    fs::path folder;
    fs::path ini;
};

TEST_F(IniTest, GetMaxIniFileAnswersThePathTheHostSet) {
    EXPECT_EQ(Execute(L"getMAXIniFile()").AsString(), ini.wstring());
    EXPECT_EQ(GetMaxIniFile(), ini);
}

TEST_F(IniTest, AMissingFileSectionOrKeyReadsAsEmpty) {
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"PrintTimes\""), L"\"\"");
    WriteFile("[Torvanes]\nOther=1\n");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"PrintTimes\""), L"\"\"");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"Elsewhere\" \"Other\""), L"\"\"");
    EXPECT_FALSE(fs::exists(folder / "nothing.ini"));
}

TEST_F(IniTest, WritesCreateTheFileAtOnce) {
    EXPECT_EQ(Run(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"PrintTimes\" \"0\""), L"true");
    EXPECT_EQ(FileText(), "[Torvanes]\nPrintTimes=0\n");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"PrintTimes\""), L"\"0\"");
}

TEST_F(IniTest, ValuesRoundTripUnchanged) {
    Execute(LR"(SetINISetting (getMAXIniFile()) "Torvanes" "LastFileDir" @"C:\Scenes")");
    Execute(LR"(SetINISetting (getMAXIniFile()) "Torvanes" "Quoted" "say \"hi\" \\o/")");
    Execute(LR"(SetINISetting (getMAXIniFile()) "Torvanes" "Spaced" "  padded  ")");
    Execute(LR"(SetINISetting (getMAXIniFile()) "Torvanes" "Equals" "a=b")");
    Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"Unicode\" \"Caf\u00e9\"");
    EXPECT_EQ(FileText(), "[Torvanes]\nLastFileDir=C:\\Scenes\nQuoted=say \"hi\" \\o/\n"
                          "Spaced=  padded  \nEquals=a=b\nUnicode=Caf\xc3\xa9\n");
    EXPECT_EQ(Execute(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"Quoted\"").AsString(),
              L"say \"hi\" \\o/");
    EXPECT_EQ(Execute(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"Spaced\"").AsString(),
              L"  padded  ");
    EXPECT_EQ(Execute(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"Equals\"").AsString(),
              L"a=b");
    EXPECT_EQ(Execute(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"LastFileDir\"").AsString(),
              L"C:\\Scenes");
}

TEST_F(IniTest, WritesReplaceInPlaceAndKeepEverythingElse) {
    WriteFile("; comment\r\n[Directories]\r\nScenes=D:\\s\r\n\r\n[Torvanes]\r\nA=1\r\nB=2\r\n\r\n"
              "[Last]\r\nZ=9\r\n");
    Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"A\" \"changed\"");
    Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"C\" \"3\"");
    Execute(L"SetINISetting (getMAXIniFile()) \"New\" \"K\" \"v\"");
    EXPECT_EQ(FileText(), "; comment\n[Directories]\nScenes=D:\\s\n\n[Torvanes]\nA=changed\nB=2\n"
                          "C=3\n\n[Last]\nZ=9\n[New]\nK=v\n");
}

TEST_F(IniTest, SectionsAndKeysAreCaseSensitive) {
    Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"Key\" \"upper\"");
    Execute(L"SetINISetting (getMAXIniFile()) \"torvanes\" \"key\" \"lower\"");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"Key\""), L"\"upper\"");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"key\""), L"\"\"");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"torvanes\" \"key\""), L"\"lower\"");
}

TEST_F(IniTest, ListsSectionsAndKeys) {
    WriteFile("[A]\nx=1\ny=2\n[B]\nz=3\n[A]\nw=4\n");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile())"), L"#(\"A\", \"B\")");
    EXPECT_EQ(Run(L"GetINISetting (getMAXIniFile()) \"A\""), L"#(\"x\", \"y\", \"w\")");
    EXPECT_EQ(Run(L"hasINISetting (getMAXIniFile()) \"B\""), L"true");
    EXPECT_EQ(Run(L"hasINISetting (getMAXIniFile()) \"A\" \"z\""), L"false");
    EXPECT_EQ(Run(L"hasINISetting (getMAXIniFile()) \"A\" \"w\""), L"true");
}

TEST_F(IniTest, BadNamesAndValuesAreRefusedAndTheFileIsUntouched) {
    WriteFile("[Torvanes]\nA=1\n");
    struct Bad {
        const wchar_t* source;
        const wchar_t* error;
    };
    const Bad cases[] = {
        {L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"K=x\" \"v\"",
         L"-- Runtime error: SetINISetting: an INI key cannot be \"K=x\""},
        {L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"\" \"v\"",
         L"-- Runtime error: SetINISetting: an INI key cannot be \"\""},
        {L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"[K\" \"v\"",
         L"-- Runtime error: SetINISetting: an INI key cannot be \"[K\""},
        {L"SetINISetting (getMAXIniFile()) \"Tor]vanes\" \"K\" \"v\"",
         L"-- Runtime error: SetINISetting: an INI section name cannot be \"Tor]vanes\""},
        {L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"K\" \"two\\nlines\"",
         L"-- Runtime error: SetINISetting: an INI value cannot hold a line break"},
        {L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"K\" 5",
         L"-- Unable to convert: 5 to type: String"},
        {L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"K\"",
         L"-- Argument count error: SetINISetting wanted 4, got 3"},
    };
    for (const Bad& bad : cases)
        EXPECT_EQ(ErrorOf(bad.source), bad.error) << ::testing::PrintToString(bad.source);
    EXPECT_EQ(FileText(), "[Torvanes]\nA=1\n");
}

TEST_F(IniTest, AnUnwritableFileIsAClearError) {
    SetMaxIniFile(folder / "missing" / "3dsmax.ini");
    std::wstring error = ErrorOf(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"A\" \"1\"");
    EXPECT_EQ(error.rfind(L"-- Runtime error: SetINISetting: cannot write the INI file ", 0), 0u)
        << ::testing::PrintToString(error);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Two sessions sharing one INI file (the manager's "Open in New Session" starts a second) write
// at the same time: every write succeeds, every key stays, no temporary file is left.
TEST_F(IniTest, TwoWritersAtOnceKeepEveryKey) {
    constexpr int kKeys = 300;
    std::atomic<int> failed{0};
    const auto write = [&](const std::wstring& section) {
        for (int i = 0; i < kKeys; ++i) {
            try {
                detail::WriteIniValue(ini, section, L"Key" + std::to_wstring(i),
                                      std::to_wstring(i));
            } catch (...) {
                ++failed;
            }
        }
    };
    std::thread first(write, L"First");
    std::thread second(write, L"Second");
    first.join();
    second.join();
    EXPECT_EQ(failed.load(), 0);
    for (const wchar_t* section : {L"First", L"Second"}) {
        const std::vector<std::wstring> keys = detail::ReadIniKeys(ini, section);
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(kKeys)) << fs::path(section).string();
        EXPECT_EQ(detail::ReadIniValue(ini, section, L"Key17"), std::wstring(L"17"));
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "3dsmax.ini" || name == "3dsmax.ini.lock") << name;
    }
}

// The texts the plug-in executes, checked by their effects on the file and the globals.
TEST_F(IniTest, ThePluginsTextsRunAsOrdinaryPrograms) {
    const std::wstring mergeForNetworkRender =
        L"QZMFNR=(GetINISetting (getMAXIniFile()) \"Torvanes\" \"MergeForNetworkRender\");"
        L"if QZMFNR==\"\" then -1 else QZMFNR as integer";

    EXPECT_EQ(Execute(mergeForNetworkRender), Value::Integer(-1));
    EXPECT_EQ(GetGlobal(L"QZMFNR"), Value::String(L""));

    EXPECT_EQ(Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"MergeForNetworkRender\" "
                      L"\"1\""),
              Value::Bool(true));
    EXPECT_EQ(Execute(mergeForNetworkRender), Value::Integer(1));
    EXPECT_EQ(GetGlobal(L"QZMFNR"), Value::String(L"1"));

    Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"MergeForNetworkRender\" \"2\"");
    EXPECT_EQ(Execute(mergeForNetworkRender), Value::Integer(2));
    Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"MergeForNetworkRender\" \"abc\"");
    EXPECT_TRUE(Execute(mergeForNetworkRender).IsUndefined());

    EXPECT_EQ(Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"PrintTimes\" \"0\";"),
              Value::Bool(true));
    EXPECT_EQ(Execute(L"GetINISetting (getMAXIniFile()) \"Torvanes\" \"PrintTimes\";"),
              Value::String(L"0"));
    EXPECT_EQ(Execute(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"LastFileDir\" "
                      L"@\"C:\\Scenes\";"),
              Value::Bool(true));
    EXPECT_EQ(FileText(), "[Torvanes]\nMergeForNetworkRender=abc\nPrintTimes=0\n"
                          "LastFileDir=C:\\Scenes\n");
}

TEST_F(IniTest, AVerbatimValueHoldingAQuoteEndsTheString) {
    // The plug-in embeds outside text in @"…"; a '"' inside ends the string early, so the rest
    // of the text is no longer a string and the program fails before writing anything.
    std::wstring error =
        ErrorOf(LR"(SetINISetting (getMAXIniFile()) "Torvanes" "LastFileDir" @"C:\a"b";)");
    EXPECT_EQ(error.rfind(L"-- Syntax error: ", 0), 0u) << ::testing::PrintToString(error);
    EXPECT_FALSE(fs::exists(ini));
}

} // namespace
} // namespace maxscript::testing

namespace maxscript::testing {
namespace {

TEST_F(ScriptTest, WithoutAnIniFileSetTheCurrentFolderHoldsIt) {
    EXPECT_EQ(GetMaxIniFile(), std::filesystem::current_path() / "3dsmax.ini");
    EXPECT_EQ(Execute(L"getMAXIniFile()").AsString(),
              (std::filesystem::current_path() / "3dsmax.ini").wstring());
}

} // namespace
} // namespace maxscript::testing
