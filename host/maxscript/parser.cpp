#include "maxscript/parser.h"

#include "maxscript/lexer.h"
#include "maxscript/maxscript.h"
#include "maxscript/stack_room.h"
#include "maxscript/text.h"
#include "maxscript/timevalue.h"

#include <array>

namespace maxscript::detail {

namespace {

// Words that cannot name a variable or start a call argument.
constexpr std::array kReserved = {
    L"and",   L"as",     L"by",  L"case", L"catch",    L"collect", L"continue", L"do",
    L"else",  L"exit",   L"fn",  L"for",  L"function", L"global",  L"if",       L"in",
    L"local", L"mapped", L"max", L"not",  L"of",       L"or",      L"return",   L"struct",
    L"then",  L"to",     L"try", L"undo", L"where",    L"while",   L"with",
};

// Nesting deeper than this is refused, so that hostile input cannot exhaust the stack.
constexpr int kMaxNesting = 1000;

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    NodePtr ParseProgram() {
        auto root = MakeNode(NodeKind::Sequence, tokens_.front());
        while (true) {
            SkipSeparators();
            if (Peek().kind == TokenKind::EndOfInput) break;
            root->children.push_back(ParseExpr());
            ExpectEndOfExpression(L"<end of expression>");
        }
        return root;
    }

private:
    struct DepthGuard {
        explicit DepthGuard(Parser& p) : parser(p) {
            // Text run by a deep script (`execute`) starts with less of the stack left.
            if (++parser.depth_ > kMaxNesting || StackNearlyFull()) parser.FailTooDeep();
        }
        ~DepthGuard() { --parser.depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        Parser& parser;
    };

    // A left-nested chain (a + b + c ..., a.b.c ...) deepens the tree by one per link.
    struct ChainGuard {
        explicit ChainGuard(Parser& p) : parser(p) {}
        void Link() {
            if (++parser.depth_ > kMaxNesting) parser.FailTooDeep();
            ++links;
        }
        ~ChainGuard() { parser.depth_ -= links; }
        ChainGuard(const ChainGuard&) = delete;
        ChainGuard& operator=(const ChainGuard&) = delete;
        int links = 0;
        Parser& parser;
    };

    const Token& Peek(std::size_t k = 0) const {
        std::size_t i = pos_ + k;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    const Token& Next() {
        const Token& t = tokens_[pos_];
        if (pos_ + 1 < tokens_.size()) ++pos_;
        return t;
    }

    static bool IsWord(const Token& t, const wchar_t* word) {
        return t.kind == TokenKind::Identifier && SameName(t.text, word);
    }
    static bool IsReserved(const Token& t) {
        if (t.kind != TokenKind::Identifier) return false;
        for (const wchar_t* word : kReserved)
            if (SameName(t.text, word)) return true;
        return false;
    }
    bool AtSeparator() const {
        const Token& t = Peek();
        return t.kind == TokenKind::EndOfLine || t.kind == TokenKind::EndOfInput ||
               t.IsPunct(L";") || t.IsPunct(L")");
    }

    [[noreturn]] void Fail(const std::wstring& expected) const { FailAt(Peek(), expected); }
    [[noreturn]] void FailTooDeep() const {
        const std::wstring limit = depth_ > kMaxNesting
                                       ? L"more than " + std::to_wstring(kMaxNesting) + L" levels"
                                       : L"for the stack left";
        throw ScriptError(ErrorKind::Syntax,
                          L"at " + Describe(Peek()) + L", expression nested too deeply (" + limit +
                              L")",
                          Peek().line, Peek().column);
    }
    [[noreturn]] static void FailAt(const Token& t, const std::wstring& expected) {
        throw ScriptError(ErrorKind::Syntax, L"at " + Describe(t) + L", expected " + expected,
                          t.line, t.column);
    }

    void SkipNewLines() {
        while (Peek().kind == TokenKind::EndOfLine)
            Next();
    }
    void SkipSeparators() {
        while (Peek().kind == TokenKind::EndOfLine || Peek().IsPunct(L";"))
            Next();
    }
    // Skips new lines only when `word` follows them (`else` on the line after `then`).
    bool SkipNewLinesBeforeWord(const wchar_t* word) {
        std::size_t k = 0;
        while (Peek(k).kind == TokenKind::EndOfLine)
            ++k;
        if (!IsWord(Peek(k), word)) return false;
        pos_ += k;
        return true;
    }
    void ExpectWord(const wchar_t* word) {
        SkipNewLinesBeforeWord(word);
        if (!IsWord(Peek(), word)) Fail(word);
        Next();
    }
    void ExpectPunct(const wchar_t* punct) {
        if (!Peek().IsPunct(punct)) Fail(punct);
        Next();
    }
    void ExpectEndOfExpression(const wchar_t* expected) {
        const Token& t = Peek();
        if (t.kind != TokenKind::EndOfLine && t.kind != TokenKind::EndOfInput && !t.IsPunct(L";"))
            Fail(expected);
    }
    std::wstring ExpectName(const wchar_t* expected) {
        const Token& t = Peek();
        if (t.kind != TokenKind::Identifier || IsReserved(t)) Fail(expected);
        return Next().text;
    }

    static NodePtr MakeNode(NodeKind kind, const Token& at) {
        return std::make_unique<Node>(kind, at.line, at.column);
    }
    NodePtr Unary(NodeKind kind, const Token& at, NodePtr child) {
        auto node = MakeNode(kind, at);
        node->children.push_back(std::move(child));
        return node;
    }
    // Binary nodes (and properties, items, assignments) start where their left side starts.
    static NodePtr Binary(NodeKind kind, NodePtr a, NodePtr b, std::wstring op = {}) {
        auto node = std::make_unique<Node>(kind, a->line, a->column);
        node->name = std::move(op);
        node->children.push_back(std::move(a));
        node->children.push_back(std::move(b));
        return node;
    }

    // ---- expressions ----

    NodePtr ParseExpr() {
        DepthGuard guard(*this);
        const Token& t = Peek();
        if (IsWord(t, L"if")) return ParseIf();
        if (IsWord(t, L"while")) return ParseWhile();
        if (IsWord(t, L"do")) return ParseDoWhile();
        if (IsWord(t, L"for")) return ParseFor();
        if (IsWord(t, L"try")) return ParseTry();
        if (IsWord(t, L"fn") || IsWord(t, L"function") || IsWord(t, L"mapped"))
            return ParseFunctionDef();
        if (IsWord(t, L"global") || IsWord(t, L"local")) return ParseDeclare();
        if (IsWord(t, L"persistent") && IsWord(Peek(1), L"global")) return ParseDeclare();
        if (IsWord(t, L"case")) return ParseCase();
        if (IsWord(t, L"struct")) return ParseStruct();
        if (IsWord(t, L"return")) {
            auto node = MakeNode(NodeKind::Return, Next());
            if (!AtSeparator()) node->children.push_back(ParseExpr());
            return node;
        }
        if (IsWord(t, L"exit")) {
            RequireLoop(t);
            auto node = MakeNode(NodeKind::Exit, Next());
            if (IsWord(Peek(), L"with")) {
                Next();
                node->children.push_back(ParseExpr());
            }
            return node;
        }
        if (IsWord(t, L"continue")) {
            RequireLoop(t);
            return MakeNode(NodeKind::Continue, Next());
        }
        if (IsWord(t, L"max")) return ParseMaxCommand();
        if (StartsContext()) return ParseContext();
        return ParseAssignmentOrSimple();
    }

    // exit and continue leave the innermost loop of the current function only.
    void RequireLoop(const Token& t) const {
        if (loopDepth_ == 0)
            throw ScriptError(ErrorKind::Syntax,
                              L"at " + t.text + L", expected <expression> (" + t.text +
                                  L" is only allowed inside a loop)",
                              t.line, t.column);
    }

    NodePtr ParseLoopBody() {
        ++loopDepth_;
        NodePtr body = ParseExpr();
        --loopDepth_;
        return body;
    }

    NodePtr ParseAssignmentOrSimple() {
        NodePtr lhs = ParseSimple();
        const Token& op = Peek();
        if (op.kind != TokenKind::Punct ||
            (op.text != L"=" && op.text != L"+=" && op.text != L"-=" && op.text != L"*=" &&
             op.text != L"/="))
            return lhs;
        if (lhs->kind != NodeKind::Variable && lhs->kind != NodeKind::Property &&
            lhs->kind != NodeKind::Index && lhs->kind != NodeKind::Dereference)
            FailAt(op, L"<end of expression> (only variables, properties and items can be "
                       L"assigned)");
        std::wstring opText = Next().text;
        SkipNewLines();
        NodePtr rhs = ParseExpr();
        return Binary(NodeKind::Assign, std::move(lhs), std::move(rhs), opText);
    }

    NodePtr ParseIf() {
        const Token& at = Next();
        auto node = MakeNode(NodeKind::If, at);
        node->children.push_back(ParseExpr());
        SkipNewLines();
        if (IsWord(Peek(), L"then")) {
            Next();
            SkipNewLines();
            node->children.push_back(ParseExpr());
            if (SkipNewLinesBeforeWord(L"else")) {
                Next();
                SkipNewLines();
                node->children.push_back(ParseExpr());
            }
        } else if (IsWord(Peek(), L"do")) {
            Next();
            SkipNewLines();
            node->flag = true;
            node->children.push_back(ParseExpr());
        } else {
            Fail(L"then or do");
        }
        return node;
    }

    NodePtr ParseWhile() {
        auto node = MakeNode(NodeKind::While, Next());
        node->children.push_back(ParseExpr());
        ExpectWord(L"do");
        SkipNewLines();
        node->children.push_back(ParseLoopBody());
        return node;
    }

    NodePtr ParseDoWhile() {
        auto node = MakeNode(NodeKind::DoWhile, Next());
        SkipNewLines();
        node->children.push_back(ParseLoopBody());
        ExpectWord(L"while");
        node->children.push_back(ParseExpr());
        return node;
    }

    NodePtr ParseFor() {
        const Token& at = Next();
        std::wstring var = ExpectName(L"<loop variable>");
        NodePtr node;
        if (Peek().IsPunct(L"=")) {
            Next();
            node = MakeNode(NodeKind::ForRange, at);
            node->children.push_back(ParseExpr());
            ExpectWord(L"to");
            node->children.push_back(ParseExpr());
            if (SkipNewLinesBeforeWord(L"by")) {
                Next();
                node->children.push_back(ParseExpr());
            } else {
                node->children.push_back(nullptr);
            }
        } else if (IsWord(Peek(), L"in")) {
            Next();
            node = MakeNode(NodeKind::ForIn, at);
            node->children.push_back(ParseExpr());
        } else {
            Fail(L"= or in");
        }
        node->name = var;
        // [while <test>] [where <filter>]: the loop ends at the first pass whose test is false.
        if (SkipNewLinesBeforeWord(L"while")) {
            Next();
            node->children.push_back(ParseExpr());
        } else {
            node->children.push_back(nullptr);
        }
        if (SkipNewLinesBeforeWord(L"where")) {
            Next();
            node->children.push_back(ParseExpr());
        } else {
            node->children.push_back(nullptr);
        }
        if (!SkipNewLinesBeforeWord(L"do")) SkipNewLinesBeforeWord(L"collect");
        if (IsWord(Peek(), L"collect"))
            node->flag = true;
        else if (!IsWord(Peek(), L"do"))
            Fail(L"do or collect");
        Next();
        SkipNewLines();
        node->children.push_back(ParseLoopBody());
        return node;
    }

    NodePtr ParseTry() {
        auto node = MakeNode(NodeKind::Try, Next());
        SkipNewLines();
        node->children.push_back(ParseExpr());
        ExpectWord(L"catch");
        SkipNewLines();
        node->children.push_back(ParseExpr());
        return node;
    }

    NodePtr ParseFunctionDef() {
        const Token& at = Peek();
        if (IsWord(at, L"mapped")) Next();
        if (!IsWord(Peek(), L"fn") && !IsWord(Peek(), L"function")) Fail(L"fn");
        Next();
        auto node = MakeNode(NodeKind::FunctionDef, at);
        node->name = ExpectName(L"<function name>");
        while (!Peek().IsPunct(L"=")) {
            Parameter param;
            if (Peek().IsPunct(L"&")) { // a by-reference parameter
                Next();
                param.byReference = true;
            }
            param.name = ExpectName(L"<parameter name> or =");
            if (Peek().IsPunct(L":")) {
                Next();
                param.keyword = true;
                if (!Peek().IsPunct(L"=")) param.defaultValue = ParseOperand();
            } else {
                for (const Parameter& p : node->params)
                    if (p.keyword)
                        FailAt(tokens_[pos_ - 1], L"positional parameters before keyword ones");
            }
            for (const Parameter& p : node->params)
                if (SameName(p.name, param.name))
                    FailAt(tokens_[pos_ - 1], L"a parameter name used only once");
            node->params.push_back(std::move(param));
        }
        Next(); // =
        SkipNewLines();
        int outerLoops = loopDepth_;
        loopDepth_ = 0;
        node->children.push_back(ParseExpr());
        loopDepth_ = outerLoops;
        return node;
    }

    // case [<expr>] of ( <label>: <expr> ... default: <expr> )
    NodePtr ParseCase() {
        auto node = MakeNode(NodeKind::Case, Next());
        if (IsWord(Peek(), L"of"))
            node->children.push_back(nullptr);
        else
            node->children.push_back(ParseExpr());
        SkipNewLines();
        ExpectWord(L"of");
        SkipNewLines();
        const Token& open = Peek();
        ExpectPunct(L"(");
        while (true) {
            if (AtClose(open, L"case")) return node;
            if (IsWord(Peek(), L"default") && Peek(1).IsPunct(L":")) {
                Next();
                node->declarations.emplace_back(L"default", nullptr);
            } else {
                NodePtr label;
                if (Peek().IsPunct(L"-")) {
                    const Token& at = Next();
                    label = Unary(NodeKind::Negate, at, ParseOperand());
                } else {
                    label = ParseOperand();
                }
                node->declarations.emplace_back(L"", std::move(label));
            }
            ExpectPunct(L":");
            SkipNewLines();
            node->children.push_back(ParseExpr());
            if (!AtSeparator()) Fail(L")");
        }
    }

    // struct <name> ( <member>, ... ): data members with optional initial values, functions,
    // `on create do` handlers; `public` and `private` are accepted and have no effect.
    NodePtr ParseStruct() {
        auto node = MakeNode(NodeKind::StructDef, Next());
        node->name = ExpectName(L"<struct name>");
        SkipNewLines();
        ExpectPunct(L"(");
        bool needSeparator = false;
        while (true) {
            SkipNewLines();
            const Token& t = Peek();
            if (t.IsPunct(L")")) {
                Next();
                return node;
            }
            if (needSeparator) {
                if (!t.IsPunct(L",")) Fail(L", or )");
                Next();
                needSeparator = false;
                continue;
            }
            if (IsWord(t, L"public") || IsWord(t, L"private")) {
                Next();
                continue;
            }
            if (IsWord(t, L"fn") || IsWord(t, L"function") || IsWord(t, L"mapped")) {
                node->children.push_back(ParseFunctionDef());
            } else if (IsWord(t, L"on")) {
                Next();
                std::wstring event = ExpectName(L"<event name>");
                ExpectWord(L"do");
                SkipNewLines();
                node->keywords.emplace_back(std::move(event), ParseExpr());
            } else {
                std::wstring member = ExpectName(L"<member name>");
                NodePtr init;
                if (Peek().IsPunct(L"=")) {
                    Next();
                    SkipNewLines();
                    init = ParseExpr();
                }
                node->declarations.emplace_back(std::move(member), std::move(init));
            }
            needSeparator = true;
        }
    }

    // local / global / persistent global <name> [= <value>], ...
    NodePtr ParseDeclare() {
        const Token& at = Next();
        auto node = MakeNode(NodeKind::Declare, at);
        if (IsWord(at, L"persistent")) {
            node->value = Value::Bool(true);
            Next(); // global
        }
        node->flag = !IsWord(at, L"local");
        while (true) {
            std::wstring name = ExpectName(L"<variable name>");
            NodePtr init;
            if (Peek().IsPunct(L"=")) {
                Next();
                SkipNewLines();
                init = ParseExpr();
            }
            node->declarations.emplace_back(std::move(name), std::move(init));
            if (!Peek().IsPunct(L",")) break;
            Next();
            SkipNewLines();
        }
        return node;
    }

    NodePtr ParseMaxCommand() {
        auto node = MakeNode(NodeKind::MaxCommand, Next());
        while (Peek().kind == TokenKind::Identifier)
            node->words.push_back(Next().text);
        if (node->words.empty()) Fail(L"<max command>");
        return node;
    }

    // Context prefixes: `undo on`, `animate on`, `at time t`, `in coordsys world`, `about p`,
    // `with redraw off` ... (several joined by commas), then the expression they apply to.
    bool StartsContext() const {
        const Token& t = Peek();
        const Token& next = Peek(1);
        if (IsWord(t, L"undo") || IsWord(t, L"with")) return true;
        if (IsWord(t, L"at")) return IsWord(next, L"time") || IsWord(next, L"level");
        if (IsWord(t, L"in")) return true;
        if (IsWord(t, L"animate") || IsWord(t, L"coordsys") || IsWord(t, L"about"))
            return StartsOperand(next);
        return false;
    }

    // One context: its kind as the host sees it and the node of its value.
    std::pair<std::wstring, NodePtr> ParseOneContext() {
        const Token& t = Next();
        std::wstring word = t.text;
        if (SameName(word, L"with")) {
            if (Peek().kind != TokenKind::Identifier) Fail(L"<context>");
            word = Next().text;
        }
        std::wstring kind;
        if (SameName(word, L"at")) {
            if (!IsWord(Peek(), L"time") && !IsWord(Peek(), L"level")) Fail(L"time or level");
            kind = Next().text;
        } else if (SameName(word, L"in")) {
            kind = L"in";
            if (IsWord(Peek(), L"coordsys")) kind = Next().text;
        } else if (SameName(word, L"undo")) {
            kind = L"undo";
            if (Peek().kind == TokenKind::String)
                Next(); // the undo record's label: the stand-in's records carry no labels
        } else {
            kind = word;
        }
        kind = Fold(kind);
        if (kind != L"undo" && kind != L"animate" && kind != L"time" && kind != L"level" &&
            kind != L"coordsys" && kind != L"in" && kind != L"about" && kind != L"redraw" &&
            kind != L"quiet" && kind != L"printallelements" && kind != L"defaultaction" &&
            kind != L"mxscallstackcaptureenabled" && kind != L"dontrepeatmessages")
            FailAt(t, L"<context>");
        // A coordinate system or pivot given by name is written without '#' (`coordsys world`).
        if ((kind == L"coordsys" || kind == L"about") && Peek().kind == TokenKind::Identifier &&
            !Peek(1).IsPunct(L".") && !Peek(1).IsPunct(L"[")) { // `local` is a reserved word
            const Token& word2 = Peek();
            static const wchar_t* const kNamed[] = {L"world",  L"local",     L"parent",
                                                    L"screen", L"grid",      L"gimbal",
                                                    L"pivot",  L"selection", L"coordsys"};
            for (const wchar_t* named : kNamed)
                if (IsWord(word2, named)) {
                    Next();
                    return {kind, LiteralAt(word2, Value::Name(word2.text))};
                }
        }
        return {kind, ParseOperand()};
    }

    NodePtr ParseContext() {
        auto node = MakeNode(NodeKind::Context, Peek());
        while (true) {
            node->keywords.push_back(ParseOneContext());
            if (!Peek().IsPunct(L",")) break;
            Next();
            SkipNewLines();
        }
        SkipNewLines();
        node->children.push_back(ParseExpr());
        return node;
    }

    static NodePtr LiteralAt(const Token& at, Value v) {
        auto node = MakeNode(NodeKind::Literal, at);
        node->value = std::move(v);
        return node;
    }

    NodePtr ParseSimple() { return ParseOr(); }

    NodePtr ParseOr() {
        NodePtr lhs = ParseAnd();
        ChainGuard chain(*this);
        while (IsWord(Peek(), L"or")) {
            chain.Link();
            Next();
            SkipNewLines();
            lhs = Binary(NodeKind::Or, std::move(lhs), ParseAnd());
        }
        return lhs;
    }

    NodePtr ParseAnd() {
        NodePtr lhs = ParseNot();
        ChainGuard chain(*this);
        while (IsWord(Peek(), L"and")) {
            chain.Link();
            Next();
            SkipNewLines();
            lhs = Binary(NodeKind::And, std::move(lhs), ParseNot());
        }
        return lhs;
    }

    NodePtr ParseNot() {
        if (IsWord(Peek(), L"not")) {
            DepthGuard guard(*this);
            const Token& at = Next();
            return Unary(NodeKind::Not, at, ParseNot());
        }
        return ParseCompare();
    }

    NodePtr ParseCompare() {
        NodePtr lhs = ParseAdditive();
        const Token& op = Peek();
        if (op.kind == TokenKind::Punct &&
            (op.text == L"==" || op.text == L"!=" || op.text == L"<" || op.text == L">" ||
             op.text == L"<=" || op.text == L">=")) {
            Next();
            SkipNewLines();
            lhs = Binary(NodeKind::Binary, std::move(lhs), ParseAdditive(), op.text);
        }
        return lhs;
    }

    NodePtr ParseAdditive() {
        NodePtr lhs = ParseMultiplicative();
        ChainGuard chain(*this);
        while (Peek().IsPunct(L"+") || Peek().IsPunct(L"-")) {
            chain.Link();
            const Token& op = Next();
            SkipNewLines();
            lhs = Binary(NodeKind::Binary, std::move(lhs), ParseMultiplicative(), op.text);
        }
        return lhs;
    }

    NodePtr ParseMultiplicative() {
        NodePtr lhs = ParsePower();
        ChainGuard chain(*this);
        while (Peek().IsPunct(L"*") || Peek().IsPunct(L"/")) {
            chain.Link();
            const Token& op = Next();
            SkipNewLines();
            lhs = Binary(NodeKind::Binary, std::move(lhs), ParsePower(), op.text);
        }
        return lhs;
    }

    NodePtr ParsePower() {
        DepthGuard guard(*this);
        NodePtr lhs = ParseAs();
        if (Peek().IsPunct(L"^")) {
            const Token& op = Next();
            SkipNewLines();
            return Binary(NodeKind::Binary, std::move(lhs), ParsePower(), op.text);
        }
        return lhs;
    }

    NodePtr ParseAs() {
        NodePtr lhs = ParseUnary();
        ChainGuard chain(*this);
        while (IsWord(Peek(), L"as")) {
            chain.Link();
            Next();
            lhs = Binary(NodeKind::As, std::move(lhs), ParseOperand());
        }
        return lhs;
    }

    NodePtr ParseUnary() {
        if (Peek().IsPunct(L"-")) {
            DepthGuard guard(*this);
            const Token& at = Next();
            return Unary(NodeKind::Negate, at, ParseUnary());
        }
        return ParseCall();
    }

    // A `-` written as "f a -1" (space before, none after) is a negative argument; "a - 1"
    // and "a-1" are subtractions.
    bool IsNegativeArgument() const {
        const Token& t = Peek();
        const Token& next = Peek(1);
        return t.IsPunct(L"-") && t.spaceBefore && !next.spaceBefore &&
               next.kind != TokenKind::EndOfLine && next.kind != TokenKind::EndOfInput &&
               StartsOperand(next);
    }

    static bool StartsOperand(const Token& t) {
        switch (t.kind) {
        case TokenKind::Identifier:
            return !IsReserved(t);
        case TokenKind::Integer:
        case TokenKind::Float:
        case TokenKind::Time:
        case TokenKind::String:
        case TokenKind::Name:
        case TokenKind::Path:
        case TokenKind::ArrayOpen:
        case TokenKind::BitArrayOpen:
            return true;
        case TokenKind::Punct:
            return t.text == L"(" || t.text == L"[" || t.text == L"&";
        default:
            return false;
        }
    }

    bool StartsArgument() const {
        const Token& t = Peek();
        if (t.kind == TokenKind::Identifier && Peek(1).IsPunct(L":")) return true;
        return StartsOperand(t) || IsNegativeArgument();
    }

    NodePtr ParseCall() {
        const Token& at = Peek();
        NodePtr callee = ParseOperand();
        if (Peek().IsPunct(L"(") && Peek(1).IsPunct(L")")) {
            Next();
            Next();
            return Unary(NodeKind::Call, at, std::move(callee));
        }
        if (!StartsArgument()) return callee;
        auto call = Unary(NodeKind::Call, at, std::move(callee));
        while (StartsArgument()) {
            if (Peek().kind == TokenKind::Identifier && Peek(1).IsPunct(L":")) {
                std::wstring key = Next().text;
                Next(); // :
                call->keywords.emplace_back(std::move(key), ParseArgumentOperand());
            } else {
                call->children.push_back(ParseArgumentOperand());
            }
        }
        return call;
    }

    NodePtr ParseArgumentOperand() {
        if (IsNegativeArgument()) {
            const Token& at = Next();
            return Unary(NodeKind::Negate, at, ParseOperand());
        }
        return ParseOperand();
    }

    NodePtr ParseOperand() {
        NodePtr node = ParsePrimary();
        ChainGuard chain(*this);
        while (true) {
            chain.Link();
            const Token& t = Peek();
            if (t.IsPunct(L".")) {
                Next();
                if (Peek().kind != TokenKind::Identifier) Fail(L"<property name>");
                auto prop = std::make_unique<Node>(NodeKind::Property, node->line, node->column);
                prop->children.push_back(std::move(node));
                prop->name = Next().text;
                node = std::move(prop);
            } else if (t.IsPunct(L"[") && !t.spaceBefore) {
                Next();
                SkipNewLines();
                NodePtr index = ParseExpr();
                SkipNewLines();
                ExpectPunct(L"]");
                node = Binary(NodeKind::Index, std::move(node), std::move(index));
            } else {
                return node;
            }
        }
    }

    NodePtr ParsePrimary() {
        DepthGuard guard(*this);
        const Token& t = Peek();
        switch (t.kind) {
        case TokenKind::Integer:
            return Literal(Value::Integer(Next().intValue));
        case TokenKind::Float:
            return Literal(Value::Float(Next().floatValue));
        case TokenKind::Time:
            return Literal(MakeTime(Next().intValue));
        case TokenKind::String:
            return Literal(Value::String(Next().text));
        case TokenKind::Name:
            return Literal(Value::Name(Next().text));
        case TokenKind::Path: {
            auto node = MakeNode(NodeKind::Path, t);
            node->name = Next().text;
            return node;
        }
        case TokenKind::ArrayOpen:
            return ParseArrayLiteral();
        case TokenKind::BitArrayOpen:
            return ParseBitArrayLiteral();
        case TokenKind::Identifier:
            return ParseWordOperand();
        case TokenKind::Punct:
            if (t.text == L"(") return ParseBlock();
            if (t.text == L"[") return ParsePointLiteral();
            if (t.text == L"&") return ParseReference();
            if (t.text == L"*") {
                Next();
                return Unary(NodeKind::Dereference, t, ParseOperand());
            }
            if (t.text == L"-") {
                Next();
                return Unary(NodeKind::Negate, t, ParseOperand());
            }
            break;
        default:
            break;
        }
        Fail(L"<factor>");
    }

    // `&<variable, property or item>`: what a by-reference argument points at.
    NodePtr ParseReference() {
        const Token& at = Next();
        NodePtr target = ParseOperand();
        if (target->kind != NodeKind::Variable && target->kind != NodeKind::Property &&
            target->kind != NodeKind::Index)
            FailAt(at, L"a variable, property or item after &");
        return Unary(NodeKind::Reference, at, std::move(target));
    }

    NodePtr Literal(Value v) {
        const Token& at = tokens_[pos_ == 0 ? 0 : pos_ - 1];
        auto node = MakeNode(NodeKind::Literal, at);
        node->value = std::move(v);
        return node;
    }

    NodePtr ParseWordOperand() {
        const Token& t = Peek();
        if (IsWord(t, L"true") || IsWord(t, L"on")) {
            Next();
            return Literal(Value::Bool(true));
        }
        if (IsWord(t, L"false") || IsWord(t, L"off")) {
            Next();
            return Literal(Value::Bool(false));
        }
        if (IsWord(t, L"undefined")) {
            Next();
            return Literal(Value());
        }
        if (IsWord(t, L"ok")) {
            Next();
            return Literal(Value::Ok());
        }
        if (IsReserved(t)) Fail(L"<factor>");
        auto node = MakeNode(NodeKind::Variable, t);
        node->name = Next().text;
        return node;
    }

    NodePtr ParseArrayLiteral() {
        auto node = MakeNode(NodeKind::ArrayLit, Next());
        SkipNewLines();
        if (Peek().IsPunct(L")")) {
            Next();
            return node;
        }
        while (true) {
            SkipNewLines();
            node->children.push_back(ParseExpr());
            SkipNewLines();
            if (Peek().IsPunct(L")")) {
                Next();
                return node;
            }
            if (!Peek().IsPunct(L",")) Fail(L", or )");
            Next();
        }
    }

    // #{1, 3..5}: numbers and ranges.
    NodePtr ParseBitArrayLiteral() {
        auto node = MakeNode(NodeKind::BitArrayLit, Next());
        SkipNewLines();
        if (Peek().IsPunct(L"}")) {
            Next();
            return node;
        }
        while (true) {
            SkipNewLines();
            NodePtr item = ParseExpr();
            if (Peek().IsPunct(L"..")) {
                auto range = MakeNode(NodeKind::Range, Next());
                range->children.push_back(std::move(item));
                range->children.push_back(ParseExpr());
                item = std::move(range);
            }
            node->children.push_back(std::move(item));
            SkipNewLines();
            if (Peek().IsPunct(L"}")) {
                Next();
                return node;
            }
            if (!Peek().IsPunct(L",")) Fail(L", or }");
            Next();
        }
    }

    NodePtr ParsePointLiteral() {
        auto node = MakeNode(NodeKind::PointLit, Next());
        while (true) {
            SkipNewLines();
            node->children.push_back(ParseExpr());
            SkipNewLines();
            if (Peek().IsPunct(L"]")) break;
            if (!Peek().IsPunct(L",") || node->children.size() == 3)
                Fail(node->children.size() == 3 ? L"]" : L", or ]");
            Next();
        }
        if (node->children.size() < 2) Fail(L",");
        Next();
        return node;
    }

    // Past the separators: consumes the `)` that closes what open began (a "case" or a
    // "block") and answers true; the end of the script there is an error naming where it began.
    bool AtClose(const Token& open, const wchar_t* what) {
        SkipSeparators();
        if (Peek().IsPunct(L")")) {
            Next();
            return true;
        }
        if (Peek().kind == TokenKind::EndOfInput)
            throw ScriptError(ErrorKind::Syntax,
                              L"at end of script, expected ) (" + std::wstring(what) +
                                  L" opened in line " + std::to_wstring(open.line) + L")",
                              Peek().line, Peek().column);
        return false;
    }

    NodePtr ParseBlock() {
        const Token& open = Next();
        auto node = MakeNode(NodeKind::Block, open);
        while (true) {
            if (AtClose(open, L"block")) return node;
            node->children.push_back(ParseExpr());
            if (!AtSeparator()) Fail(L")");
        }
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int loopDepth_ = 0;
};

} // namespace

std::shared_ptr<const Program> Parse(const std::wstring& source) {
    auto program = std::make_shared<Program>();
    program->root = Parser(Tokenize(source)).ParseProgram();
    return program;
}

} // namespace maxscript::detail
