// Settings in the host's INI file, read and written through the script engine: the file's text
// after each setting, the cache of "PrintTimes", and outside values that stay values.

#include "core/settings.h"

#include "core/scriptliteral.h"
#include "maxscript/maxscript.h"
#include "sdk/mxs.h"
#include "sdk/tempdir.h"
#include "support/torvanes_loaded.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTorvanes(); // the key "PrintTimes" is a text of the plug-in's string table
        // One folder per test; a parameterised test's name holds a "/", which must not make a
        // second level that TearDown would leave behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder = fs::path(host::PrivateTempDir()) / ("settings_" + name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        ini = folder / "3dsmax.ini";
        maxscript::SetMaxIniFile(ini);
        maxscript::SetListenerSink([this](const std::wstring& text) { listener += text; });
        settings::test::ForgetPrintTimes();
    }
    void TearDown() override {
        maxscript::SetListenerSink({});
        maxscript::ClearGlobals();
        fs::remove_all(folder);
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
    std::wstring listener;
};

TEST_F(SettingsTest, PrintTimesIsWrittenOnTheFirstReadAndThenKept) {
    EXPECT_EQ(GetPrintTimes(), 0);
    EXPECT_EQ(FileText(), "[Torvanes]\nPrintTimes=0\n");
    // Later reads use the kept value: the file is not read again.
    WriteFile("[Torvanes]\nPrintTimes=5\n");
    EXPECT_EQ(GetPrintTimes(), 0);
    fs::remove(ini);
    EXPECT_EQ(GetPrintTimes(), 0);
    EXPECT_FALSE(fs::exists(ini));

    SetPrintTimes(3);
    EXPECT_EQ(FileText(), "[Torvanes]\nPrintTimes=3\n");
    EXPECT_EQ(GetPrintTimes(), 3);
}

TEST_F(SettingsTest, StoredPrintTimesIsReadOnce) {
    WriteFile("[Torvanes]\nPrintTimes=2\n");
    EXPECT_EQ(GetPrintTimes(), 2);
    WriteFile("[Torvanes]\nPrintTimes=0\n");
    EXPECT_EQ(GetPrintTimes(), 2);
}

struct StoredCase {
    const char* stored; // the file's text; null: no file
    int expected;
};

class DuplicatedNamesWarning : public SettingsTest,
                               public ::testing::WithParamInterface<StoredCase> {};

TEST_P(DuplicatedNamesWarning, IsShownUnlessANonZeroNumberHidesIt) {
    if (GetParam().stored) WriteFile(GetParam().stored);
    EXPECT_EQ(GetShowDuplicatedNamesWarning(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DuplicatedNamesWarning,
    ::testing::Values(StoredCase{nullptr, 1},
                      StoredCase{"[Torvanes]\nHideDuplicatedNamesWarning=1\n", 0},
                      StoredCase{"[Torvanes]\nHideDuplicatedNamesWarning=0\n", 1},
                      StoredCase{"[Torvanes]\nHideDuplicatedNamesWarning=abc\n", 1},
                      StoredCase{"[Torvanes]\nHideDuplicatedNamesWarning= -2x\n", 0},
                      StoredCase{"[Torvanes]\nHideDuplicatedNamesWarning=4294967296\n", 0},
                      StoredCase{"[Torvanes]\nHideDuplicatedNamesWarning=\n", 1}));

TEST_F(SettingsTest, DuplicatedNamesWarningIsWrittenAsTheHideFlag) {
    SetShowDuplicatedNamesWarning(0);
    EXPECT_EQ(FileText(), "[Torvanes]\nHideDuplicatedNamesWarning=1\n");
    EXPECT_EQ(GetShowDuplicatedNamesWarning(), 0);
    SetShowDuplicatedNamesWarning(7);
    EXPECT_EQ(FileText(), "[Torvanes]\nHideDuplicatedNamesWarning=0\n");
    EXPECT_EQ(GetShowDuplicatedNamesWarning(), 1);
}

class MergeForNetworkRender : public SettingsTest,
                              public ::testing::WithParamInterface<StoredCase> {};

TEST_P(MergeForNetworkRender, ReadsTheStoredNumberOrZero) {
    if (GetParam().stored) WriteFile(GetParam().stored);
    EXPECT_EQ(GetMergeForNetworkRender(), GetParam().expected);
    // The read leaves the stored text in its script global.
    const auto global = maxscript::GetGlobal(L"QZMFNR");
    ASSERT_TRUE(global.has_value());
}

INSTANTIATE_TEST_SUITE_P(Values, MergeForNetworkRender,
                         ::testing::Values(StoredCase{nullptr, 0},
                                           StoredCase{"[Torvanes]\nMergeForNetworkRender=1\n", 1},
                                           StoredCase{"[Torvanes]\nMergeForNetworkRender=2\n", 2},
                                           StoredCase{"[Torvanes]\nMergeForNetworkRender=-5\n", 0},
                                           StoredCase{"[Torvanes]\nMergeForNetworkRender=abc\n",
                                                      0}));

TEST_F(SettingsTest, MergeForNetworkRenderIsWrittenAsOneOrZero) {
    SetMergeForNetworkRender(5);
    EXPECT_EQ(FileText(), "[Torvanes]\nMergeForNetworkRender=1\n");
    EXPECT_EQ(GetMergeForNetworkRender(), 1);
    EXPECT_EQ(maxscript::GetGlobal(L"QZMFNR")->AsString(), L"1");
    SetMergeForNetworkRender(0);
    EXPECT_EQ(FileText(), "[Torvanes]\nMergeForNetworkRender=0\n");
    EXPECT_EQ(GetMergeForNetworkRender(), 0);
}

TEST_F(SettingsTest, IntsAndStringsRoundTrip) {
    int value = 42;
    EXPECT_FALSE(GetIniInt(L"Count", &value));
    EXPECT_EQ(value, 42);
    SetIniInt(L"Count", -17);
    EXPECT_EQ(FileText(), "[Torvanes]\nCount=-17\n");
    EXPECT_TRUE(GetIniInt(L"Count", &value));
    EXPECT_EQ(value, -17);

    WStr text(L"untouched");
    EXPECT_FALSE(GetIniString(L"LastFileDir", text));
    EXPECT_EQ(text.str(), L"untouched");
    SetIniString(L"LastFileDir", L"C:\\Scenes");
    EXPECT_EQ(FileText(), "[Torvanes]\nCount=-17\nLastFileDir=C:\\Scenes\n");
    EXPECT_TRUE(GetIniString(L"LastFileDir", text));
    EXPECT_EQ(text.str(), L"C:\\Scenes");
}

TEST_F(SettingsTest, NumbersBeyondTheIntsRangeSaturate) {
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"[Torvanes]\nBig=99999999999\n", INT_MAX},
                 {"[Torvanes]\nBig=-99999999999\n", INT_MIN},
                 {"[Torvanes]\nBig=2147483647\n", INT_MAX}};
    for (const auto& c : cases) {
        WriteFile(c.stored);
        int value = 0;
        EXPECT_TRUE(GetIniInt(L"Big", &value));
        EXPECT_EQ(value, c.expected) << c.stored;
    }
}

TEST_F(SettingsTest, FolderHoldingQuotesRoundTripsAndRunsNothingElse) {
    host::test::ExecutedScriptLog log;
    const WStr folder(L"a\";print \"x");
    SetIniString(L"LastFileDir", folder);
    EXPECT_EQ(FileText(), "[Torvanes]\nLastFileDir=a\";print \"x\n");
    EXPECT_EQ(listener, L""); // print never ran: one statement, no error
    WStr back;
    EXPECT_TRUE(GetIniString(L"LastFileDir", back));
    EXPECT_EQ(back.str(), folder.str());
    EXPECT_EQ(listener, L"");
    ASSERT_EQ(log.Scripts().size(), 2u);
    for (const auto& script : log.Scripts())
        EXPECT_EQ(script.statements, 1) << Narrow(script.text);
}

// What one call of an accessor runs through the script engine, on a file without the key.
struct ScriptCase {
    const char* what;
    std::function<void()> call;
    std::vector<std::wstring> scripts;
    bool readsResult;
};

TEST_F(SettingsTest, EveryAccessorRunsItsScriptTextsQuietlyAndLogged) {
    const std::wstring read = L"GetINISetting (getMAXIniFile()) \"Torvanes\" ";
    const std::wstring write = L"SetINISetting (getMAXIniFile()) \"Torvanes\" ";
    int number = 0;
    WStr text;
    const ScriptCase cases[] = {
        {"GetIniInt",
         [&] { GetIniInt(L"PrintTimes", &number); },
         {read + L"\"PrintTimes\";"},
         true},
        {"GetIniString",
         [&] { GetIniString(L"LastFileDir", text); },
         {read + L"\"LastFileDir\";"},
         true},
        {"SetIniInt",
         [] { SetIniInt(L"PrintTimes", -3); },
         {write + L"\"PrintTimes\" \"-3\";"},
         false},
        // An ordinary literal in place of a verbatim one; the stored value is the same.
        {"SetIniString",
         [] { SetIniString(L"LastFileDir", L"C:\\Scenes"); },
         {write + L"\"LastFileDir\" \"C:\\\\Scenes\";"},
         false},
        {"GetPrintTimes",
         [] { GetPrintTimes(); },
         {read + L"\"PrintTimes\";", write + L"\"PrintTimes\" \"0\";"},
         true},
        {"SetPrintTimes", [] { SetPrintTimes(4); }, {write + L"\"PrintTimes\" \"4\";"}, false},
        {"GetShowDuplicatedNamesWarning",
         [] { GetShowDuplicatedNamesWarning(); },
         {read + L"\"HideDuplicatedNamesWarning\";"},
         true},
        {"SetShowDuplicatedNamesWarning",
         [] { SetShowDuplicatedNamesWarning(0); },
         {write + L"\"HideDuplicatedNamesWarning\" \"1\";"},
         false},
        {"GetMergeForNetworkRender",
         [] { GetMergeForNetworkRender(); },
         {L"QZMFNR=(GetINISetting (getMAXIniFile()) \"Torvanes\" \"MergeForNetworkRender\");"
          L"if QZMFNR==\"\" then -1 else QZMFNR as integer"},
         true},
        {"SetMergeForNetworkRender on",
         [] { SetMergeForNetworkRender(3); },
         {write + L"\"MergeForNetworkRender\" \"1\""},
         false},
        {"SetMergeForNetworkRender off",
         [] { SetMergeForNetworkRender(0); },
         {write + L"\"MergeForNetworkRender\" \"0\""},
         false},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(ini);
        settings::test::ForgetPrintTimes();
        host::test::ExecutedScriptLog log;
        c.call();
        EXPECT_EQ(log.Texts(), c.scripts);
        for (const auto& script : log.Scripts()) {
            EXPECT_EQ(script.source, kScriptSourceNonEmbedded);
            EXPECT_TRUE(script.quietErrors);
            EXPECT_TRUE(script.logQuietErrors);
        }
        if (!log.Scripts().empty()) {
            EXPECT_EQ(log.Scripts()[0].hasResult, c.readsResult);
        }
    }
    EXPECT_EQ(listener, L"");
}

TEST_F(SettingsTest, KeptPrintTimesRunsNoScript) {
    GetPrintTimes();
    host::test::ExecutedScriptLog log;
    EXPECT_EQ(GetPrintTimes(), 0);
    SetPrintTimes(2);
    log.Clear();
    EXPECT_EQ(GetPrintTimes(), 2);
    EXPECT_TRUE(log.Scripts().empty());
}

TEST_F(SettingsTest, KeysAreValuesToo) {
    host::test::ExecutedScriptLog log;
    const WStr key(L"K\"; SetINISetting (getMAXIniFile()) \"Torvanes\" \"Evil\" \"1\"; \"");
    SetIniInt(key, 5);
    int value = 0;
    EXPECT_TRUE(GetIniInt(key, &value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(FileText().find("Evil=1"), std::string::npos);
    SetIniString(key, L"v");
    WStr text;
    EXPECT_TRUE(GetIniString(key, text));
    EXPECT_EQ(text.str(), L"v");
    EXPECT_EQ(listener, L"");
    ASSERT_EQ(log.Scripts().size(), 4u);
    for (const auto& script : log.Scripts())
        EXPECT_EQ(script.statements, 1) << Narrow(script.text);
}

TEST_F(SettingsTest, ValueTheFileCannotHoldIsAQuietErrorThatChangesNothing) {
    SetIniString(L"LastFileDir", L"before");
    const std::string before = FileText();
    host::test::ClearScriptErrorEvents();
    SetIniString(L"LastFileDir", L"two\nlines");
    EXPECT_EQ(FileText(), before);
    EXPECT_NE(listener.find(L"-- "), std::wstring::npos); // logged, as quiet errors are
    EXPECT_TRUE(host::test::ScriptErrorEvents().empty()); // but not raised
}

struct LiteralCase {
    const wchar_t* text;
    const wchar_t* literal;
};

class ScriptLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ScriptLiteral, EscapesAndTheEngineReadsTheSameValue) {
    EXPECT_EQ(MaxScriptStringLiteral(GetParam().text).str(), GetParam().literal);
    FPValue result;
    ASSERT_TRUE(ExecuteMAXScriptScript(MaxScriptStringLiteral(GetParam().text),
                                       kScriptSourceNonEmbedded, FALSE, &result));
    ASSERT_EQ(result.type, TYPE_STRING);
    EXPECT_EQ(std::wstring(result.s), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, ScriptLiteral,
                         ::testing::Values(LiteralCase{L"", L"\"\""},
                                           LiteralCase{L"plain", L"\"plain\""},
                                           LiteralCase{L"C:\\Scenes\\", L"\"C:\\\\Scenes\\\\\""},
                                           LiteralCase{L"say \"hi\"", L"\"say \\\"hi\\\"\""},
                                           LiteralCase{L"a\r\nb\tc", L"\"a\\r\\nb\\tc\""},
                                           LiteralCase{L"%1 @\"x\"", L"\"%1 @\\\"x\\\"\""},
                                           LiteralCase{L"\\\"", L"\"\\\\\\\"\""}));

} // namespace
