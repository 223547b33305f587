// The log of scripts run through ExecuteMAXScriptScript: what a test sees of the script texts
// that a plug-in ran, and how many statements each one held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "maxscript/maxscript.h"
#include "sdk/mxs.h"

namespace {

using host::test::ExecutedScriptLog;

class ExecutedScripts : public ::testing::Test {
protected:
    void SetUp() override {
        maxscript::SetListenerSink([this](const std::wstring& text) { listener += text; });
    }
    void TearDown() override {
        maxscript::SetListenerSink({});
        maxscript::ClearGlobals();
    }
    std::wstring listener;
};

TEST_F(ExecutedScripts, CountTheTopLevelStatementsOfEachText) {
    const struct {
        const wchar_t* text;
        int statements;
    } cases[] = {
        {L"1", 1},
        {L"1;", 1},
        {L"a = 1; b = 2", 2},
        {L"a = 1\nb = 2\nc = 3", 3},
        {L"(a = 1; b = 2)", 1},
        {L"\"a\\\";print \\\"x\"", 1},
        {L"@\"a\";print \"x\"", 2},
        {L"if true then 1 else 2", 1},
        {L"", 0},
    };
    ExecutedScriptLog log;
    for (const auto& c : cases)
        ExecuteMAXScriptScript(c.text, kScriptSourceNonEmbedded, TRUE, nullptr, FALSE);
    ASSERT_EQ(log.Scripts().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(log.Scripts()[i].text, cases[i].text);
        EXPECT_EQ(log.Scripts()[i].statements, cases[i].statements) << "script " << i;
    }
}

TEST_F(ExecutedScripts, NoteTheCallersSwitchesAndTextsThatDoNotParse) {
    ExecutedScriptLog log;
    FPValue result;
    EXPECT_FALSE(ExecuteMAXScriptScript(L"a = (", 7, TRUE, &result, FALSE));
    EXPECT_TRUE(ExecuteMAXScriptScript(L"a = 1", kScriptSourceNonEmbedded, FALSE, nullptr, TRUE));
    ASSERT_EQ(log.Scripts().size(), 2u);
    const auto& failed = log.Scripts()[0];
    EXPECT_EQ(failed.statements, 0);
    EXPECT_EQ(failed.source, 7);
    EXPECT_EQ(failed.quietErrors, TRUE);
    EXPECT_EQ(failed.logQuietErrors, FALSE);
    EXPECT_TRUE(failed.hasResult);
    const auto& ran = log.Scripts()[1];
    EXPECT_EQ(ran.statements, 1);
    EXPECT_EQ(ran.quietErrors, FALSE);
    EXPECT_EQ(ran.logQuietErrors, TRUE);
    EXPECT_FALSE(ran.hasResult);
}

TEST_F(ExecutedScripts, OnlyTheNewestLogNotesAndOnlyWhileItExists) {
    ExecuteMAXScriptScript(L"1");
    ExecutedScriptLog outer;
    ExecuteMAXScriptScript(L"2");
    {
        ExecutedScriptLog inner;
        ExecuteMAXScriptScript(L"3");
        EXPECT_THAT(inner.Texts(), ::testing::ElementsAre(L"3"));
    }
    ExecuteMAXScriptScript(L"4");
    EXPECT_THAT(outer.Texts(), ::testing::ElementsAre(L"2", L"4"));
    outer.Clear();
    EXPECT_TRUE(outer.Scripts().empty());
}

} // namespace
