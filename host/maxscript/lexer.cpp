#include "maxscript/lexer.h"

#include "maxscript/maxscript.h"

#include <cmath>
#include <cstdlib>
#include <cwctype>

namespace maxscript::detail {

namespace {

bool IsIdentifierStart(wchar_t c) {
    return std::iswalpha(static_cast<wint_t>(c)) || c == L'_';
}
bool IsIdentifierChar(wchar_t c) {
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_';
}
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
bool IsPathChar(wchar_t c) {
    return IsIdentifierChar(c) || c == L'*' || c == L'?';
}

class Lexer {
public:
    explicit Lexer(const std::wstring& source) : src_(source) {}

    std::vector<Token> Run() {
        bool space = true;
        while (true) {
            space = SkipBlanks() || space;
            if (pos_ >= src_.size()) {
                Push(TokenKind::EndOfInput, L"", space);
                return std::move(tokens_);
            }
            wchar_t c = src_[pos_];
            if (c == L'\n') {
                Push(TokenKind::EndOfLine, L"\n", space);
                Advance();
                space = true;
                continue;
            }
            LexToken(space);
            space = false;
        }
    }

private:
    wchar_t At(std::size_t offset) const {
        return pos_ + offset < src_.size() ? src_[pos_ + offset] : L'\0';
    }

    void Advance() {
        if (src_[pos_] == L'\n') {
            ++line_;
            lineStart_ = pos_ + 1;
        }
        ++pos_;
    }

    int Column() const { return static_cast<int>(pos_ - lineStart_) + 1; }

    [[noreturn]] void Fail(const std::wstring& message) const {
        throw ScriptError(ErrorKind::Syntax, message, line_, Column());
    }

    // Skips spaces, comments and line continuations; answers whether anything was skipped.
    bool SkipBlanks() {
        bool skipped = false;
        while (pos_ < src_.size()) {
            wchar_t c = src_[pos_];
            if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\f' || c == L'\v' ||
                c == L'\uFEFF') {
                Advance();
            } else if (c == L'-' && At(1) == L'-') {
                while (pos_ < src_.size() && src_[pos_] != L'\n')
                    Advance();
            } else if (c == L'/' && At(1) == L'*') {
                int line = line_, column = Column();
                Advance();
                Advance();
                while (pos_ < src_.size() && !(src_[pos_] == L'*' && At(1) == L'/'))
                    Advance();
                if (pos_ >= src_.size())
                    throw ScriptError(ErrorKind::Syntax,
                                      L"at end of script, expected */ (comment opened here)", line,
                                      column);
                Advance();
                Advance();
            } else if (c == L'\\' && ContinuationFollows()) {
                while (src_[pos_] != L'\n')
                    Advance();
                Advance();
            } else {
                break;
            }
            skipped = true;
        }
        return skipped;
    }

    bool ContinuationFollows() const {
        for (std::size_t i = pos_ + 1; i < src_.size(); ++i) {
            if (src_[i] == L'\n') return true;
            if (src_[i] != L' ' && src_[i] != L'\t' && src_[i] != L'\r') return false;
        }
        return false;
    }

    void Push(TokenKind kind, std::wstring text, bool space) {
        Token t;
        t.kind = kind;
        t.text = std::move(text);
        t.line = tokenLine_ ? tokenLine_ : line_;
        t.column = tokenLine_ ? tokenColumn_ : Column();
        t.spaceBefore = space;
        tokens_.push_back(std::move(t));
        tokenLine_ = 0;
    }

    void LexToken(bool space) {
        tokenLine_ = line_;
        tokenColumn_ = Column();
        wchar_t c = src_[pos_];
        if (IsDigit(c) || (c == L'.' && IsDigit(At(1)))) return LexNumber(space);
        if (IsIdentifierStart(c)) {
            std::size_t start = pos_;
            while (pos_ < src_.size() && IsIdentifierChar(src_[pos_]))
                Advance();
            return Push(TokenKind::Identifier, src_.substr(start, pos_ - start), space);
        }
        if (c == L'"') return LexString(space);
        if (c == L'@' && At(1) == L'"') return LexVerbatimString(space);
        if (c == L'#') return LexHash(space);
        if (c == L'$') return LexPath(space);
        static const wchar_t* const kTwoCharacter[] = {L"==", L"!=", L"<=", L">=", L"+=",
                                                       L"-=", L"*=", L"/=", L".."};
        for (const wchar_t* op : kTwoCharacter) {
            if (c == op[0] && At(1) == op[1]) {
                Advance();
                Advance();
                return Push(TokenKind::Punct, op, space);
            }
        }
        if (std::wstring(L"()[]},;:.=<>+-*/^&").find(c) != std::wstring::npos) {
            Advance();
            return Push(TokenKind::Punct, std::wstring(1, c), space);
        }
        Fail(L"unexpected character '" + std::wstring(1, c) + L"'");
    }

    void LexNumber(bool space) {
        std::size_t start = pos_;
        if (src_[pos_] == L'0' && (At(1) == L'x' || At(1) == L'X')) {
            Advance();
            Advance();
            std::size_t digits = pos_;
            while (pos_ < src_.size() && std::iswxdigit(static_cast<wint_t>(src_[pos_])))
                Advance();
            if (pos_ == digits || pos_ - digits > 8)
                Fail(L"bad hexadecimal number: " + src_.substr(start, pos_ - start));
            unsigned long v = std::wcstoul(src_.substr(digits, pos_ - digits).c_str(), nullptr, 16);
            Push(TokenKind::Integer, src_.substr(start, pos_ - start), space);
            tokens_.back().intValue = static_cast<int>(static_cast<unsigned int>(v));
            return;
        }
        bool isFloat = false;
        while (pos_ < src_.size() && IsDigit(src_[pos_]))
            Advance();
        // "5." is a float unless a name follows (no member access on number literals) or a
        // second "." (the range "1..5" of a bit array).
        if (At(0) == L'.' && !IsIdentifierStart(At(1)) && At(1) != L'.') {
            isFloat = true;
            Advance();
            while (pos_ < src_.size() && IsDigit(src_[pos_]))
                Advance();
        }
        if ((At(0) == L'e' || At(0) == L'E') &&
            (IsDigit(At(1)) || ((At(1) == L'+' || At(1) == L'-') && IsDigit(At(2))))) {
            isFloat = true;
            Advance();
            Advance();
            while (pos_ < src_.size() && IsDigit(src_[pos_]))
                Advance();
        }
        std::wstring text = src_.substr(start, pos_ - start);
        // Time literals: frames (f), ticks (t) or seconds (s) at 30 frames a second.
        if (wchar_t unit = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(At(0))));
            (unit == L'f' || unit == L't' || unit == L's') && !IsIdentifierChar(At(1))) {
            Advance();
            const double amount = std::wcstod(text.c_str(), nullptr);
            const double ticks = unit == L'f'   ? amount * 160
                                 : unit == L's' ? amount * 4800
                                                : amount;
            if (std::fabs(ticks) > 2147483647.0) Fail(L"time out of range: " + text);
            Push(TokenKind::Time, text + std::wstring(1, unit), space);
            tokens_.back().intValue = static_cast<int>(std::lround(ticks));
            return;
        }
        if (pos_ < src_.size() && IsIdentifierStart(src_[pos_]))
            Fail(L"bad number: " + text + std::wstring(1, src_[pos_]));
        double v = std::wcstod(text.c_str(), nullptr);
        // Integer literals beyond 32 bits become floats.
        if (!isFloat && v <= 2147483647.0) {
            Push(TokenKind::Integer, text, space);
            tokens_.back().intValue = static_cast<int>(v);
        } else {
            Push(TokenKind::Float, text, space);
            tokens_.back().floatValue = static_cast<float>(v);
        }
    }

    void LexString(bool space) {
        int line = line_, column = Column();
        Advance(); // opening quote
        std::wstring text;
        while (true) {
            if (pos_ >= src_.size())
                throw ScriptError(ErrorKind::Syntax,
                                  L"at end of script, expected \" (string opened here)", line,
                                  column);
            wchar_t c = src_[pos_];
            if (c == L'"') {
                Advance();
                break;
            }
            if (c == L'\\' && pos_ + 1 < src_.size()) {
                wchar_t e = src_[pos_ + 1];
                const wchar_t* decoded = e == L'"'    ? L"\""
                                         : e == L'\\' ? L"\\"
                                         : e == L'n'  ? L"\n"
                                         : e == L't'  ? L"\t"
                                         : e == L'r'  ? L"\r"
                                                      : nullptr;
                if (decoded) {
                    text += decoded;
                    Advance();
                    Advance();
                    continue;
                }
                // Unknown escapes stay as written (format reads "\%" itself).
            }
            text += c;
            Advance();
        }
        Push(TokenKind::String, std::move(text), space);
    }

    void LexVerbatimString(bool space) {
        int line = line_, column = Column();
        Advance(); // @
        Advance(); // "
        std::size_t start = pos_;
        while (pos_ < src_.size() && src_[pos_] != L'"')
            Advance();
        if (pos_ >= src_.size())
            throw ScriptError(ErrorKind::Syntax,
                              L"at end of script, expected \" (string opened here)", line, column);
        std::wstring text = src_.substr(start, pos_ - start);
        Advance();
        Push(TokenKind::String, std::move(text), space);
    }

    void LexHash(bool space) {
        Advance(); // #
        if (At(0) == L'(') {
            Advance();
            return Push(TokenKind::ArrayOpen, L"#(", space);
        }
        if (At(0) == L'{') {
            Advance();
            return Push(TokenKind::BitArrayOpen, L"#{", space);
        }
        if (At(0) == L'\'') {
            Advance();
            std::size_t start = pos_;
            while (pos_ < src_.size() && src_[pos_] != L'\'' && src_[pos_] != L'\n')
                Advance();
            if (At(0) != L'\'') Fail(L"at end of line, expected ' to end the name");
            std::wstring text = src_.substr(start, pos_ - start);
            Advance();
            return Push(TokenKind::Name, std::move(text), space);
        }
        std::size_t start = pos_;
        while (pos_ < src_.size() && IsIdentifierChar(src_[pos_]))
            Advance();
        if (pos_ == start) Fail(L"at #, expected name, #( or #{");
        Push(TokenKind::Name, src_.substr(start, pos_ - start), space);
    }

    // `$name`, `$'name with spaces'`, `$parent/child`, `$'a b'/c*`: segments, plain or quoted,
    // joined by "/" (a "/" that no segment follows is the division operator).
    void LexPath(bool space) {
        Advance(); // $
        std::wstring text;
        while (true) {
            if (At(0) == L'\'') {
                Advance();
                std::size_t start = pos_;
                while (pos_ < src_.size() && src_[pos_] != L'\'' && src_[pos_] != L'\n')
                    Advance();
                if (At(0) != L'\'') Fail(L"at end of line, expected ' to end the object name");
                text += src_.substr(start, pos_ - start);
                Advance();
            } else {
                std::size_t start = pos_;
                while (pos_ < src_.size() && IsPathChar(src_[pos_]))
                    Advance();
                text += src_.substr(start, pos_ - start);
            }
            if (At(0) != L'/' || !(IsPathChar(At(1)) || At(1) == L'\'')) break;
            text += L'/';
            Advance();
        }
        Push(TokenKind::Path, std::move(text), space);
    }

    const std::wstring& src_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::size_t lineStart_ = 0;
    int tokenLine_ = 0;
    int tokenColumn_ = 0;
    std::vector<Token> tokens_;
};

} // namespace

std::vector<Token> Tokenize(const std::wstring& source) {
    return Lexer(source).Run();
}

std::wstring Describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::EndOfLine:
        return L"end of line";
    case TokenKind::EndOfInput:
        return L"end of script";
    case TokenKind::String:
        return L"\"" + token.text + L"\"";
    case TokenKind::Name:
        return L"#" + token.text;
    case TokenKind::Path:
        return L"$" + token.text;
    default:
        return token.text;
    }
}

} // namespace maxscript::detail
