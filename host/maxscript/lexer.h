#pragma once
// Splits MAXScript source into tokens. New lines are tokens of their own (they end
// expressions); comments and line continuations (`\` at the end of a line) vanish here.

#include <string>
#include <vector>

namespace maxscript::detail {

enum class TokenKind {
    Identifier, // also keywords: the parser tells them apart, case-insensitively
    Integer,
    Float,
    Time,         // 10f, 2.5f, 80t, 2s: intValue holds the ticks
    String,       // text already unescaped
    Name,         // #foo (text without '#')
    Path,         // $name / $'name' / $ (text without '$' and quotes)
    ArrayOpen,    // #(
    BitArrayOpen, // #{
    Punct,        // ( ) [ ] } , ; : . .. = == != < > <= >= + - * / ^ & += -= *= /=
    EndOfLine,
    EndOfInput,
};

struct Token {
    TokenKind kind = TokenKind::EndOfInput;
    std::wstring text;
    int intValue = 0;
    float floatValue = 0;
    int line = 1;
    int column = 1;
    bool spaceBefore = false; // whitespace (or a line start) precedes the token

    bool Is(TokenKind k, const wchar_t* t) const { return kind == k && text == t; }
    bool IsPunct(const wchar_t* t) const { return Is(TokenKind::Punct, t); }
};

// Throws ScriptError (syntax) for unterminated strings and comments and stray characters.
std::vector<Token> Tokenize(const std::wstring& source);

// How a token reads in a syntax error ("at <token>").
std::wstring Describe(const Token& token);

} // namespace maxscript::detail
