// Bad programs and the host-style error text each one raises, with the position of the
// offending statement; syntax errors are found before anything runs.

#include "script_fixture.h"
#include "sdk/textconv.h"
#include "sdk/wstr.h"

#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace maxscript::testing {
namespace {

struct BadCase {
    const wchar_t* source;
    const wchar_t* error;
};

class ErrorTest : public ScriptTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ErrorTest, RaisesTheHostStyleText) {
    EXPECT_EQ(ErrorOf(GetParam().source), GetParam().error)
        << "source: " << ::testing::PrintToString(GetParam().source);
}

const BadCase kSyntaxErrors[] = {
    {L"1 +", L"-- Syntax error: at end of script, expected <factor>"},
    {L"(1 + 2", L"-- Syntax error: at end of script, expected ) (block opened in line 1)"},
    {L"#(1, 2", L"-- Syntax error: at end of script, expected , or )"},
    {L"[1, 2, 3, 4]", L"-- Syntax error: at ,, expected ]"},
    {L"[1]", L"-- Syntax error: at ], expected ,"},
    {L"\"open", L"-- Syntax error: at end of script, expected \" (string opened here)"},
    {L"@\"open", L"-- Syntax error: at end of script, expected \" (string opened here)"},
    {L"/* open", L"-- Syntax error: at end of script, expected */ (comment opened here)"},
    {L"x = 1 ?", L"-- Syntax error: unexpected character '?'"},
    {L"if true ]", L"-- Syntax error: at ], expected then or do"},
    {L"case 1 of (1 #a)", L"-- Syntax error: at #a, expected :"},
    {L"case 1 of (1: 2", L"-- Syntax error: at end of script, expected ) (case opened in line 1)"},
    {L"for i = 1 do 2", L"-- Syntax error: at do, expected to"},
    {L"for i in #() ]", L"-- Syntax error: at ], expected do or collect"},
    {L"for i in #() where true while true do i",
     L"-- Syntax error: at while, expected do or collect"},
    {L"f &3", L"-- Syntax error: at &, expected a variable, property or item after &"},
    {L"persistent local x = 1", L"-- Syntax error: at local, expected <end of expression>"},
    {L"while true ]", L"-- Syntax error: at ], expected do"},
    {L"try 1", L"-- Syntax error: at end of script, expected catch"},
    {L"fn = 1", L"-- Syntax error: at =, expected <function name>"},
    {L"fn f k:1 a = 1",
     L"-- Syntax error: at a, expected positional parameters before keyword ones"},
    {L"fn f a a = 1", L"-- Syntax error: at a, expected a parameter name used only once"},
    {L"1 = 2", L"-- Syntax error: at =, expected <end of expression> (only variables, properties "
               L"and items can be assigned)"},
    {L"exit", L"-- Syntax error: at exit, expected <expression> (exit is only allowed inside a "
              L"loop)"},
    {L"for i = 1 to 2 do (fn f = continue)",
     L"-- Syntax error: at continue, expected <expression> (continue is only allowed inside a "
     L"loop)"},
    {L"max", L"-- Syntax error: at end of script, expected <max command>"},
    {L"a.", L"-- Syntax error: at end of script, expected <property name>"},
    {L"x = then", L"-- Syntax error: at then, expected <factor>"},
    {L"0x", L"-- Syntax error: bad hexadecimal number: 0x"},
    {L"12abc", L"-- Syntax error: bad number: 12a"},
    {L"#", L"-- Syntax error: at #, expected name, #( or #{"},
    {L"(1 2 3) )", L"-- Syntax error: at ), expected <end of expression>"},
    {L"global 5", L"-- Syntax error: at 5, expected <variable name>"},
};
INSTANTIATE_TEST_SUITE_P(Syntax, ErrorTest, ::testing::ValuesIn(kSyntaxErrors));

const BadCase kRuntimeErrors[] = {
    {L"undefined_function 1",
     L"-- Type error: Call needs function or class, got: undefined (undefined_function is "
     L"undefined)"},
    {L"(f = undefined; f())",
     L"-- Type error: Call needs function or class, got: undefined (f is undefined)"},
    {L"#(undefined)[1] 2", L"-- Type error: Call needs function or class, got: undefined"},
    {L"5 6", L"-- Type error: Call needs function or class, got: 5"},
    {L"fn f a b = a; f 1", L"-- Argument count error: f wanted 2, got 1"},
    {L"fn f = 1; f 1 2 3", L"-- Argument count error: f wanted 0, got 3"},
    {L"print()", L"-- Argument count error: print wanted 1, got 0"},
    {L"throw()",
     L"-- Runtime error: throw() without an argument is only allowed in a catch expression"},
    {L"try (throw \"inner\") catch (throw())", L"-- Runtime error: inner"},
    {L"try (try (#(1)[0]) catch (throw())) catch (); throw()",
     L"-- Runtime error: throw() without an argument is only allowed in a catch expression"},
    {L"getMAXIniFile 1", L"-- Argument count error: getMAXIniFile wanted 0, got 1"},
    {L"1 + \"a\"", L"-- No \"\"+\"\" function for 1"},
    {L"\"a\" + 1", L"-- Unable to convert: 1 to type: String"},
    {L"undefined + 1", L"-- No \"\"+\"\" function for undefined"},
    {L"-\"a\"", L"-- No \"\"-\"\" function for \"a\""},
    {L"#a < #b", L"-- No \"\"<\"\" function for #a"},
    {L"1 / 0", L"-- Runtime error: Integer divide by zero"},
    {L"1 as name", L"-- Unable to convert: 1 to type: Name"},
    {L"#() as integer", L"-- Unable to convert: #() to type: Integer"},
    {L"1 as undefined_class", L"-- Unable to convert: 1 to type: undefined"},
    {L"if 1 then 2", L"-- Type error: if-test requires BooleanClass, got: 1"},
    {L"while undefined do 1", L"-- Type error: while-test requires BooleanClass, got: undefined"},
    {L"for i = 1 to 2 while 1 do i", L"-- Type error: while-test requires BooleanClass, got: 1"},
    {L"x = 1; *x", L"-- Type error: * needs a reference (&), got: 1"},
    {L"1 and true", L"-- Type error: and requires BooleanClass, got: 1"},
    {L"not 0", L"-- Type error: not requires BooleanClass, got: 0"},
    {L"undefined.foo", L"-- Unknown property: \"foo\" in undefined"},
    {L"(1).foo = 2", L"-- Unknown property: \"foo\" in 1"},
    {L"#(1).bar", L"-- Unknown property: \"bar\" in #(1)"},
    {L"[1,2].z", L"-- Unknown property: \"z\" in [1,2]"},
    {L"a = #(1); a[0]", L"-- Runtime error: array index must be positive number, got: 0"},
    {L"a = #(1); a[\"x\"]", L"-- Unable to convert: \"x\" to type: Integer"},
    {L"a = #(); a[100000000] = 1", L"-- Runtime error: array index too large: 100000000"},
    {L"5[1]", L"-- No \"\"get\"\" function for 5"},
    {L"x = 5; x[1] = 2", L"-- No \"\"put\"\" function for 5"},
    {L"\"abc\"[4]", L"-- Runtime error: string index out of range: 4"},
    {L"[1,2,3].x = 5",
     L"-- Runtime error: cannot change a component of a value that is not stored"},
    {L"for i = 1 to 3 by 0 do i", L"-- Runtime error: for loop step must not be 0"},
    {L"for x in 5 do x", L"-- Type error: for-in needs a collection, got: 5"},
    {L"throw \"custom\"", L"-- Runtime error: custom"},
    {L"max undo", L"-- Runtime error: max command not available: undo"},
    {L"undo 1 (2)", L"-- Type error: undo requires BooleanClass, got: 1"},
    {L"append 1 2", L"-- No \"\"append\"\" function for 1"},
    {L"deleteItem #(1) 2", L"-- Runtime error: deleteItem: array index out of range: 2"},
    {L"execute \"1 +\"", L"-- Syntax error: at end of script, expected <factor>"},
    {L"format \"% %\" 1",
     L"-- Runtime error: format: more % in the format string than arguments (1)"},
    {L"print 1 to:2", L"-- Unable to convert: 2 to type: CharStream"},
    {L"[\"a\", 1, 2]", L"-- Unable to convert: \"a\" to type: Float"},
    {L"fn f n = f (n + 1); f 0", L"-- Runtime error: call stack overflow (deeper than 200 calls)"},
    {L"s = \"execute s\"; execute s",
     L"-- Runtime error: call stack overflow (deeper than 200 calls)"},
    {L"assert_true false", L"-- Runtime error: Assertion failed: assert_true expected true, got: "
                           L"false"},
    {L"assert_true 1", L"-- Runtime error: Assertion failed: assert_true expected true, got: 1"},
    {L"assert_false true", L"-- Runtime error: Assertion failed: assert_false expected false, got: "
                           L"true"},
    {L"assert_equal 3 4", L"-- Runtime error: Assertion failed: assert_equal expected 3, got: 4"},
    {L"assert_equal \"a\" \"A\" message:\"case\"",
     L"-- Runtime error: Assertion failed: assert_equal expected \"a\", got: \"A\" (case)"},
    {L"assert_undefined 0", L"-- Runtime error: Assertion failed: assert_undefined expected "
                            L"undefined, got: 0"},
    {L"assert_not_equal 1 1.0", L"-- Runtime error: Assertion failed: assert_not_equal expected a "
                                L"value other than 1"},
};
INSTANTIATE_TEST_SUITE_P(Runtime, ErrorTest, ::testing::ValuesIn(kRuntimeErrors));

TEST_F(ScriptTest, ErrorsCarryThePositionOfTheFailingExpression) {
    try {
        Execute(L"x = 1\ny = 2\n  z = x + undefined");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Column(), 7);
    }
    try {
        Execute(L"a = 1\n(\n  b = 2 +\n)");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Syntax);
        EXPECT_EQ(e.Line(), 4);
        EXPECT_EQ(e.Column(), 1);
    }
}

TEST_F(ScriptTest, ASyntaxErrorRunsNothing) {
    EXPECT_NE(ErrorOf(L"ran = true\nx = (1 +"), L"");
    EXPECT_FALSE(GetGlobal(L"ran").has_value());
}

TEST_F(ScriptTest, ARuntimeErrorKeepsWhatRanBefore) {
    EXPECT_NE(ErrorOf(L"before = 1; undefined.x; after = 2"), L"");
    EXPECT_TRUE(GetGlobal(L"before").has_value());
    EXPECT_FALSE(GetGlobal(L"after").has_value());
}

TEST_F(ScriptTest, ReportErrorPrintsTheTextAndPosition) {
    try {
        Execute(L"\n  undefined.foo");
    } catch (const ScriptError& e) {
        ReportError(e);
    }
    EXPECT_EQ(output, L"-- Unknown property: \"foo\" in undefined\n"
                      L"-- Error occurred in line: 2; column: 3\n");
}

TEST_F(ScriptTest, WhatGivesTheTextInUtf8) {
    ScriptError e(ErrorKind::Runtime, L"caf\u00e9");
    EXPECT_STREQ(e.what(), "-- Runtime error: caf\xc3\xa9");
}

TEST_F(ScriptTest, ArgCountErrorHelperGivesTheHostText) {
    try {
        ThrowArgCountError(L"OpenTorvanesManager", 0, 1);
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::ArgumentCount);
        EXPECT_EQ(e.Text(), L"-- Argument count error: OpenTorvanesManager wanted 0, got 1");
    }
}

TEST_F(ScriptTest, ANativeFunctionsCppExceptionBecomesARuntimeError) {
    RegisterGlobalFunction(L"failing_native", [](const Args& args) -> Value {
        return args[5]; // out of range: std::out_of_range from the argument list
    });
    std::wstring error = ErrorOf(L"try (failing_native()) catch (#caught); failing_native()");
    EXPECT_EQ(error.rfind(L"-- Runtime error: ", 0), 0u) << error;
}

TEST_F(ScriptTest, TheHostsOwnExceptionIsARuntimeErrorThatTryCatches) {
    RegisterGlobalFunction(L"host_failing", [](const Args&) -> Value {
        throw MAXException(L"Injected merge failure");
    });
    EXPECT_EQ(Execute(L"try (host_failing()) catch (getCurrentException())"),
              Value::String(L"-- Runtime error: Injected merge failure"));
    EXPECT_EQ(ErrorOf(L"host_failing()"), L"-- Runtime error: Injected merge failure");
}

} // namespace
} // namespace maxscript::testing

namespace maxscript::testing {
namespace {

TEST_F(ScriptTest, HostileNestingIsASyntaxErrorNotACrash) {
    std::wstring parens(3000, L'(');
    std::wstring chain = L"x = 1";
    for (int i = 0; i < 5000; ++i)
        chain += L" + 1";
    std::wstring properties = L"a";
    for (int i = 0; i < 5000; ++i)
        properties += L".b";
    for (const std::wstring& source : {parens, chain, properties}) {
        std::wstring error = ErrorOf(source);
        EXPECT_NE(error.find(L"expression nested too deeply (more than 1000 levels)"),
                  std::wstring::npos)
            << ::testing::PrintToString(error);
    }
    std::wstring longButFlat = L"s = 0";
    for (int i = 0; i < 900; ++i)
        longButFlat += L" + 1";
    EXPECT_EQ(Run(longButFlat), L"900");
}

// Runs `body` on a thread with a 4 MiB stack, a quarter of which the interpreter leaves to the
// host code that scripts call.
void OnSmallStack(const std::function<void()>& body) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // Roomy enough for the sanitizers' and the fuzzer's instrumented frames to parse the test's
    // text, far too small for what it asks to evaluate.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, std::size_t{4} << 20), 0);
    auto run = [](void* f) -> void* {
        (*static_cast<const std::function<void()>*>(f))();
        return nullptr;
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(ScriptTest, DeepRecursionStopsWithAnErrorBeforeTheStackRunsOut) {
    // Each call nests 60 blocks: 150 calls stay under the call limit but need far more stack
    // than the thread has.
    const std::wstring open(60, L'('), close(60, L')');
    const std::wstring deep =
        L"fn deep n = " + open + L"if n > 0 then deep (n - 1) else 0" + close + L"; deep 150";
    std::wstring error;
    OnSmallStack([&] { error = ErrorOf(deep); });
    EXPECT_EQ(error,
              L"-- Runtime error: call stack overflow (the script nests too deeply for the stack)");
    EXPECT_EQ(Run(L"fn shallow n = if n > 0 then shallow (n - 1) else 0; shallow 150"), L"0")
        << "the call depth is back to zero after the error";

    // Text parsed deep down (`execute`) stops with a syntax error, or runs; it never crashes.
    const std::wstring parens(300, L'('), closing(300, L')');
    const std::wstring parseDeep = L"fn p n = if n > 0 then p (n - 1) else execute \"" + parens +
                                   L"1" + closing + L"\"; p 100";
    std::wstring outcome;
    OnSmallStack([&] {
        try {
            outcome = Execute(parseDeep).Print();
        } catch (const ScriptError& e) {
            outcome = e.Text();
        }
    });
    EXPECT_TRUE(outcome == L"1" || outcome.find(L"nested too deeply") != std::wstring::npos ||
                outcome.find(L"call stack overflow") != std::wstring::npos)
        << ::testing::PrintToString(outcome);
}

TEST_F(ScriptTest, DeeplyNestedArraysPrintAndFreeWithoutRecursing) {
    EXPECT_EQ(Run(L"a = #(); for i = 1 to 100000 do a = #(a); s = a as string; s.count"),
              L"306"); // 100 levels, then #(...)
    ClearGlobals();    // frees the 100000 nested arrays
}

} // namespace
} // namespace maxscript::testing

namespace maxscript::testing {
namespace {

TEST_F(ScriptTest, RunFileReportsAMissingFile) {
    EXPECT_FALSE(RunFile("/nonexistent/script.ms"));
    EXPECT_EQ(output, L"-- Runtime error: cannot open script file: /nonexistent/script.ms\n");
}

TEST_F(ScriptTest, RunFileRefusesAFolder) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    EXPECT_FALSE(RunFile(folder));
    EXPECT_EQ(output, L"-- Runtime error: cannot run a folder as a script file: " +
                          host::FromUtf8(folder.string()) + L"\n");
}

TEST_F(ScriptTest, RunFileReportsTheFirstErrorAndStops) {
    std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("msl_runfile_" + std::to_string(::getpid()));
    std::ofstream(script) << "\xef\xbb\xbf"
                          << "print \"caf\xc3\xa9\"\nundefined.x\nprint 2\n";
    EXPECT_FALSE(RunFile(script));
    std::filesystem::remove(script);
    EXPECT_EQ(output, L"\"caf\u00e9\"\n-- Unknown property: \"x\" in undefined\n"
                      L"-- Error occurred in line: 2; column: 1\n");
}

} // namespace
} // namespace maxscript::testing
