// Tokens of MAXScript source: each token shown as kind:text, new lines as "EOL".

#include "maxscript/lexer.h"

#include <gtest/gtest.h>

namespace maxscript::detail {
namespace {

std::wstring Show(const std::wstring& source) {
    std::wstring out;
    for (const Token& t : Tokenize(source)) {
        if (!out.empty()) out += L" ";
        switch (t.kind) {
        case TokenKind::Identifier:
            out += L"id:" + t.text;
            break;
        case TokenKind::Integer:
            out += L"int:" + std::to_wstring(t.intValue);
            break;
        case TokenKind::Float:
            out += L"float:" + t.text;
            break;
        case TokenKind::Time:
            out += L"time:" + std::to_wstring(t.intValue);
            break;
        case TokenKind::String:
            out += L"str:" + t.text;
            break;
        case TokenKind::Name:
            out += L"name:" + t.text;
            break;
        case TokenKind::Path:
            out += L"path:" + t.text;
            break;
        case TokenKind::ArrayOpen:
            out += L"#(";
            break;
        case TokenKind::BitArrayOpen:
            out += L"#{";
            break;
        case TokenKind::Punct:
            out += t.text;
            break;
        case TokenKind::EndOfLine:
            out += L"EOL";
            break;
        case TokenKind::EndOfInput:
            out += L"END";
            break;
        }
    }
    return out;
}

struct LexCase {
    const wchar_t* source;
    const wchar_t* tokens;
};

class LexerTest : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTest, SplitsSourceIntoTokens) {
    EXPECT_EQ(Show(GetParam().source), GetParam().tokens)
        << ::testing::PrintToString(GetParam().source);
}

const LexCase kCases[] = {
    {L"x=1", L"id:x = int:1 END"},
    {L"a.count+=2.5", L"id:a . id:count += float:2.5 END"},
    {L"QZMFNR==\"\"", L"id:QZMFNR == str: END"},
    {L"#foo #(1)", L"name:foo #( int:1 ) END"},
    {L"$box01.pos $'a b' $ $*x?/y", L"path:box01 . id:pos path:a b path: path:*x?/y END"},
    {L"$'a b'/c* $a/'b c'/d $'a'/'b'.x", L"path:a b/c* path:a/b c/d path:a/b . id:x END"},
    {L"$a/2 $a / b $a/", L"path:a/2 path:a / id:b path:a / END"},
    {L"@\"C:\\a\\\"", L"str:C:\\a\\ END"},
    {L"\"a\\\\b\\\"c\\nd\"", L"str:a\\b\"c\nd END"},
    {L"\"100\\%\"", L"str:100\\% END"},
    {L"1 -- comment\n2", L"int:1 EOL int:2 END"},
    {L"1 /* multi\nline */ 2", L"int:1 int:2 END"},
    {L"1 + \\\n 2", L"int:1 + int:2 END"},
    {L"<= >= != == < > ^ * / - ; , : [ ]", L"<= >= != == < > ^ * / - ; , : [ ] END"},
    {L"1.5e2 2e-1 .5 7. 0x10", L"float:1.5e2 float:2e-1 float:.5 float:7. int:16 END"},
    {L"a\r\nb", L"id:a EOL id:b END"},
    {L"f key:v", L"id:f id:key : id:v END"},
    {L"#{1..3, 5} 1. .. }", L"#{ int:1 .. int:3 , int:5 } float:1. .. } END"},
    // Times in ticks: frames, ticks, seconds; a longer word after a number is no unit.
    {L"10f 2.5F 80t 1s 0f", L"time:1600 time:400 time:80 time:4800 time:0 END"},
};
INSTANTIATE_TEST_SUITE_P(Tokens, LexerTest, ::testing::ValuesIn(kCases));

TEST(Lexer, RecordsPositionsAndSpacing) {
    auto tokens = Tokenize(L"a\n  b[1] -c");
    ASSERT_GE(tokens.size(), 8u);
    EXPECT_EQ(tokens[2].line, 2);
    EXPECT_EQ(tokens[2].column, 3);
    EXPECT_TRUE(tokens[2].spaceBefore);
    EXPECT_FALSE(tokens[3].spaceBefore); // '[' right after b: an index, not an argument
    EXPECT_TRUE(tokens[6].spaceBefore);  // '-' after a space, 'c' right after it
    EXPECT_FALSE(tokens[7].spaceBefore);
}

} // namespace
} // namespace maxscript::detail
