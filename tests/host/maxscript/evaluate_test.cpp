// Programs and the printed form of their value: literals, operators, variables and scopes,
// control flow, functions and the built-ins on values.

#include "script_fixture.h"

namespace maxscript::testing {
namespace {

struct Case {
    const wchar_t* source;
    const wchar_t* printed;
};

class EvaluateTest : public ScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EvaluateTest, AnswersTheValueOfTheLastExpression) {
    const Case& c = GetParam();
    try {
        EXPECT_EQ(Run(c.source), c.printed) << "source: " << ::testing::PrintToString(c.source);
    } catch (const ScriptError& e) {
        ADD_FAILURE() << "source: " << ::testing::PrintToString(c.source) << " raised " << e.what();
    }
}

const Case kLiterals[] = {
    {L"42", L"42"},
    {L"-7", L"-7"},
    {L"0x1F", L"31"},
    {L"0xFFFFFFFF", L"-1"},
    {L"1.5", L"1.5"},
    {L"2.", L"2.0"},
    {L".25", L"0.25"},
    {L"1e3", L"1000.0"},
    {L"1000000.0", L"1e+06"},
    {L"3000000000", L"3e+09"},
    {LR"("abc")", LR"("abc")"},
    {LR"("a\"b\\c")", LR"("a\"b\\c")"},
    {LR"("tab\there")", LR"("tab\there")"},
    {LR"("x\qy")", LR"("x\\qy")"},
    {LR"(@"C:\Scenes\")", LR"("C:\\Scenes\\")"},
    {LR"(@"C:\Scenes\new".count)", L"13"},
    {L"#foo", L"#foo"},
    {L"#'two words'", L"#'two words'"},
    {L"true", L"true"},
    {L"on", L"true"},
    {L"OFF", L"false"},
    {L"undefined", L"undefined"},
    {L"ok", L"OK"},
    {L"#()", L"#()"},
    {LR"(#(1, "a", #b, #(2)))", LR"(#(1, "a", #b, #(2)))"},
    {L"#(1,\n  2,\n  3)", L"#(1, 2, 3)"},
    {L"[1,2,3]", L"[1,2,3]"},
    {L"[1.5, -2, 0]", L"[1.5,-2,0]"},
    {L"[1,2]", L"[1,2]"},
    {L"x = 2; [x, x * 2, 0.5]", L"[2,4,0.5]"},
    {L"()", L"undefined"},
    {L"", L"undefined"},
    {L"-- only a comment", L"undefined"},
    {L"/* block\n comment */ 5", L"5"},
    {L"1 + \\\n 2", L"3"},
};
INSTANTIATE_TEST_SUITE_P(Literals, EvaluateTest, ::testing::ValuesIn(kLiterals));

const Case kOperators[] = {
    {L"1 + 2 * 3", L"7"},
    {L"(1 + 2) * 3", L"9"},
    {L"7 / 2", L"3"},
    {L"-7 / 2", L"-3"},
    {L"7 / 2.0", L"3.5"},
    {L"7.0 / 2", L"3.5"},
    {L"2 ^ 10", L"1024"},
    {L"2 ^ -1", L"0.5"},
    {L"2.0 ^ 2", L"4.0"},
    {L"10 - 2 - 3", L"5"},
    {L"2147483647 + 1", L"-2147483648"},
    {L"-(3)", L"-3"},
    {L"- -3", L"3"},
    {L"1-1", L"0"},
    {LR"("ab" + "cd")", LR"("abcd")"},
    {L"[1,2,3] + [1,1,1]", L"[2,3,4]"},
    {L"[1,2,3] * 2", L"[2,4,6]"},
    {L"2 * [1,2]", L"[2,4]"},
    {L"-[1,2,3]", L"[-1,-2,-3]"},
    {L"1 == 1.0", L"true"},
    {L"1 != 2", L"true"},
    {LR"("abc" == "abc")", L"true"},
    {LR"("abc" == "ABC")", L"false"},
    {LR"("" == "")", L"true"},
    {L"#foo == #FOO", L"true"},
    {LR"(#foo == "foo")", L"false"},
    {L"undefined == undefined", L"true"},
    {L"#(1, #(2)) == #(1, #(2))", L"true"},
    {L"[1,2,3] == [1,2,3]", L"true"},
    {L"3 < 4", L"true"},
    {L"3 >= 4", L"false"},
    {L"2.5 > 2", L"true"},
    {LR"("a" < "b")", L"true"},
    {L"true and false", L"false"},
    {L"true or false", L"true"},
    {L"not true", L"false"},
    {L"not 1 > 2", L"true"},
    {L"false and (undefined_fn_call())", L"false"},
    {L"true or (1 + \"x\")", L"true"},
    {L"1 < 2 and 2 < 3", L"true"},
    {LR"("2" as integer)", L"2"},
    {LR"("abc" as integer)", L"undefined"},
    {LR"("" as integer)", L"undefined"},
    {LR"(" 12 " as integer)", L"12"},
    {LR"("2.7" as integer)", L"2"},
    {LR"("2.5" as float)", L"2.5"},
    {LR"("2.5" as number)", L"2.5"},
    {LR"("7" as number)", L"7"},
    {L"2.9 as integer", L"2"},
    {L"3 as float", L"3.0"},
    {L"3 as string", LR"("3")"},
    {L"1.5 as string", LR"("1.5")"},
    {L"#abc as string", LR"("abc")"},
    {LR"("Foo" as name)", L"#Foo"},
    {L"[1,2,3] as string", LR"("[1,2,3]")"},
    {L"#(1, \"a\") as string", LR"x("#(1, \"a\")")x"},
    {L"true as integer", L"1"},
    {L"name = 5; \"x\" as name", L"#x"},
};
INSTANTIATE_TEST_SUITE_P(Operators, EvaluateTest, ::testing::ValuesIn(kOperators));

const Case kVariablesAndScopes[] = {
    {L"persistent global kept = 5; kept", L"5"},
    {L"persistent global a = 1, b = 2; a + b", L"3"},
    {L"persistent = 3; persistent", L"3"},
    {L"x = 5; x", L"5"},
    {L"X = 5; x", L"5"},
    {L"x = 1\nx += 2\nx", L"3"},
    {L"x = 10; x -= 4; x *= 2; x /= 3; x", L"4"},
    {LR"(s = "a"; s += "b"; s)", LR"("ab")"},
    {L"never_assigned", L"undefined"},
    {L"a = b = 3; a + b", L"6"},
    {L"(x = 1); x", L"undefined"},
    {L"y = 1; (y = 2); y", L"2"},
    {L"(local z = 1; z + 1)", L"2"},
    {L"(global g = 4); g", L"4"},
    {L"global h; h", L"undefined"},
    {L"global k = 1, m = 2; k + m", L"3"},
    {L"local t = 3; t", L"3"},
    {L"v = 1; (local v = 2; v)", L"2"},
    {L"v = 1; (local v = 2); v", L"1"},
    {L"(q = 1; (q = 2); q)", L"2"},
    {L"a = #(1, 2, 3); a[2]", L"2"},
    {L"a = #(1, 2, 3); a[4]", L"undefined"},
    {L"a = #(1, 2); a[2] = 9; a", L"#(1, 9)"},
    {L"a = #(); a[3] = 1; a", L"#(undefined, undefined, 1)"},
    {L"a = #(1); a[1] += 5; a", L"#(6)"},
    {L"a = #(1); b = a; append b 2; a", L"#(1, 2)"},
    {L"a = #(#(1, 2)); a[1][2] = 7; a", L"#(#(1, 7))"},
    {L"a = #(1, 2, 3); a.count", L"3"},
    {L"a = #(1, 2, 3); a.count = 1; a", L"#(1)"},
    {LR"("hello".count)", L"5"},
    {LR"(s = "hello"; s[2])", LR"("e")"},
    {LR"(s = "hello"; s[1] = "j"; s)", LR"("jello")"},
    {L"p = [1,2,3]; p.y", L"2.0"},
    {L"p = [1,2,3]; p.z = 9; p", L"[1,2,9]"},
    {L"p = [1,2,3]; q = p; q.x = 5; p", L"[1,2,3]"},
    {L"a = #([1,2,3]); a[1].x = 4; a", L"#([4,2,3])"},
    {L"p = [1,2]; p.x += 1; p", L"[2,2]"},
};
INSTANTIATE_TEST_SUITE_P(VariablesAndScopes, EvaluateTest,
                         ::testing::ValuesIn(kVariablesAndScopes));

const Case kControlFlow[] = {
    {L"if true then 1 else 2", L"1"},
    {L"if false then 1 else 2", L"2"},
    {L"if false then 1", L"undefined"},
    {L"if true do 3", L"3"},
    {L"if 1 > 2 then\n  1\nelse\n  2", L"2"},
    {L"x = if true then #a else #b; x", L"#a"},
    {L"if false then 1 else if true then 2 else 3", L"2"},
    {L"s = 0; for i = 1 to 4 do s += i; s", L"10"},
    {L"for i = 1 to 3 collect i * i", L"#(1, 4, 9)"},
    {L"for i = 3 to 1 by -1 collect i", L"#(3, 2, 1)"},
    {L"for i = 1 to 0 collect i", L"#()"},
    {L"for i = 0 to 1 by 0.5 collect i", L"#(0.0, 0.5, 1.0)"},
    {L"for i = 1 to 3 do i", L"OK"},
    {L"for x in #(1, 2, 3) collect x * 10", L"#(10, 20, 30)"},
    {LR"(for c in "abc" collect c)", LR"(#("a", "b", "c"))"},
    {L"for x in #(1, 2, 3, 4) where x > 2 collect x", L"#(3, 4)"},
    {L"for i = 1 to 10 while i < 4 collect i", L"#(1, 2, 3)"},
    {L"for x in #(1, 2, 3, 4) while x < 3 collect x", L"#(1, 2)"},
    {L"for i = 1 to 10 while i < 5 where i != 2 collect i", L"#(1, 3, 4)"},
    {L"n = 0; for i = 1 to 100 while n < 3 do n += 1; n", L"3"},
    {L"for i = 1 to 3\nwhile i < 3\ncollect i", L"#(1, 2)"},
    {L"for i = 1 to 3 while false do i", L"OK"},
    {L"for i = 1 to 10 do (if i == 3 do exit); i", L"undefined"},
    {L"for i = 1 to 10 do (if i == 3 do exit with i * 100)", L"300"},
    {L"for i = 1 to 5 collect (if i == 2 do continue; i)", L"#(1, 3, 4, 5)"},
    {L"a = #(1, 2); for x in a do append a x; a", L"#(1, 2, 1, 2)"},
    {L"i = 0; while i < 5 do i += 1; i", L"5"},
    {L"i = 0; while i < 5 do i += 2", L"6"},
    {L"i = 0; while true do (i += 1; if i > 3 do exit); i", L"4"},
    {L"i = 10; do i += 1 while i < 5; i", L"11"},
    {L"i = 0; do (i += 1) while i < 3; i", L"3"},
    {L"i = 0\ndo\n(\n  i += 1\n)\nwhile i < 3\ni", L"3"},
    {L"try (1 + \"x\") catch (#caught)", L"#caught"},
    {L"try 5 catch 6", L"5"},
    {L"try\n(\n  throw \"boom\"\n)\ncatch\n(\n  getCurrentException()\n)",
     LR"("-- Runtime error: boom")"},
    {L"try (undefined.foo) catch (getCurrentException())",
     LR"("-- Unknown property: \"foo\" in undefined")"},
    {L"try (try (throw \"a\") catch (throw \"b\")) catch (getCurrentException())",
     LR"("-- Runtime error: b")"},
    {L"return 5; 6", L"5"},
    {L"for i = 1 to 2 do global i; i", L"undefined"},
    {L"fn f k:(global k) = k; f()", L"undefined"},
};
INSTANTIATE_TEST_SUITE_P(ControlFlow, EvaluateTest, ::testing::ValuesIn(kControlFlow));

const Case kFunctions[] = {
    {L"fn add a b = a + b; add 1 2", L"3"},
    {L"function twice x = x * 2\ntwice 4", L"8"},
    {L"fn f = 42; f()", L"42"},
    {L"fn f = 42; f ()", L"42"},
    {L"fn f a k:10 = a + k; f 1", L"11"},
    {L"fn f a k:10 = a + k; f 1 k:2", L"3"},
    {L"fn f a k:10 = a + k; f 1 K:5", L"6"},
    {L"fn f k: = k; f()", L"undefined"},
    {L"fn f a k:(a * 2) = k; f 4", L"8"},
    {L"fn f a b:1 c:2 = #(a, b, c); f 0 c:9", L"#(0, 1, 9)"},
    {L"fn f a = a; f -1", L"-1"},
    {L"fn f a b = a - b; f 5 -1", L"6"},
    {L"fn f a = a; x = 5; f x-1", L"4"},
    {L"fn f a = a * 2; f 3 + 1", L"7"},
    {L"fn f a = a * 2; (f 3) + 1", L"7"},
    {L"fn f a = a * 2; f (3 + 1)", L"8"},
    {L"fn f a b = a * b; f (f 1 2) 3", L"6"},
    {L"fn fact n = if n <= 1 then 1 else n * fact (n - 1); fact 10", L"3628800"},
    {L"fn f = (return 1; 2); f()", L"1"},
    {L"fn f x = (for i = 1 to 10 do if i == x do return i * 2; 0); f 4", L"8"},
    {L"fn f = (local hidden = 3; hidden); f(); hidden", L"undefined"},
    {L"fn f = (implicit = 3); f(); implicit", L"undefined"},
    {L"g = 1; fn f = (g = 2); f(); g", L"2"},
    {L"fn f = (global made = 3); f(); made", L"3"},
    {L"(fn inner x = x + 1; inner 1)", L"2"},
    {L"(local base = 10; fn addBase x = x + base; addBase 5)", L"15"},
    {L"fn f = 1; g = f; g()", L"1"},
    {L"fns = #(); fn one = 1; append fns one; fns[1]()", L"1"},
    {L"fn f = 1", L"f()"},
    {L"mapped fn m x = x; m 3", L"3"},
    {L"fn setIt &v = (v = 5); a = 1; setIt &a; a", L"5"},
    {L"fn bump &v = v += 1; a = 1; bump &a; bump &a; a", L"3"},
    {L"fn twice &v = v * 2; a = 4; twice &a", L"8"},
    {L"fn setIt &v = (v = 9); (local x = 1; setIt &x; x)", L"9"},
    {L"fn setIt &v = (v = 9); arr = #(1, 2); setIt &arr[2]; arr", L"#(1, 9)"},
    {L"fn setIt &v = (v = 2); setIt 5", L"2"},
    {L"a = 1; r = &a; *r = 7; a", L"7"},
    {L"a = 1; r = &a; a = 3; *r", L"3"},
    {L"a = 1; r = &a; *r += 4; a", L"5"},
    {L"fn f = (local inner = 1; &inner); r = f(); try (*r) catch (#gone)", L"#gone"},
};
INSTANTIATE_TEST_SUITE_P(Functions, EvaluateTest, ::testing::ValuesIn(kFunctions));

const Case kBuiltins[] = {
    {L"classOf 1", L"Integer"},
    {L"classOf 1.5", L"Float"},
    {LR"(classOf "s")", L"String"},
    {L"classOf #n", L"Name"},
    {L"classOf #()", L"Array"},
    {L"classOf [1,2,3]", L"Point3"},
    {L"classOf [1,2]", L"Point2"},
    {L"classOf true", L"BooleanClass"},
    {L"classOf undefined", L"UndefinedClass"},
    {L"classOf ok", L"OkClass"},
    {L"classOf print", L"Primitive"},
    {L"fn f = 1; classOf f", L"MAXScriptFunction"},
    {L"classOf 1 == Integer", L"true"},
    {L"classOf 1 == Float", L"false"},
    {L"superClassOf 1", L"Number"},
    {L"superClassOf \"s\"", L"Value"},
    {L"isKindOf 1 Number", L"true"},
    {L"isKindOf 1 Integer", L"true"},
    {L"isKindOf 1.0 Integer", L"false"},
    {L"isKindOf \"s\" Value", L"true"},
    {L"Point3 1 2 3", L"[1,2,3]"},
    {L"pi", L"3.14159"},
    {L"z_axis * 2", L"[0,0,2]"},
    {L"a = #(1, 2, 3); deleteItem a 2; a", L"#(1, 3)"},
    {L"a = #(1, 3); insertItem 2 a 2; a", L"#(1, 2, 3)"},
    {L"findItem #(1, 2, 3) 3", L"3"},
    {L"findItem #(1, 2, 3) 4", L"0"},
    {LR"(findItem #("a", "b") "b")", L"2"},
    {L"append #(1) 2", L"#(1, 2)"},
    {LR"(execute "1 + 2")", L"3"},
    {LR"(execute "ex = 5"; ex)", L"5"},
    {LR"(substring "abcdef" 2 3)", LR"("bcd")"},
    {LR"(substring "abcdef" 3 -1)", LR"("cdef")"},
    {LR"(substring "abc" 5 1)", LR"("")"},
    {LR"(findString "hello world" "wor")", L"7"},
    {LR"(findString "hello" "xyz")", L"undefined"},
    {LR"(toUpper "abC")", LR"("ABC")"},
    {LR"(toLower "AbC")", LR"("abc")"},
    {LR"(filterString "a,b;;c" ",;")", LR"(#("a", "b", "c"))"},
    {LR"(filterString "a,,b" "," splitEmptyTokens:true)", LR"(#("a", "", "b"))"},
    {LR"(matchPattern "Box001" pattern:"box*")", L"true"},
    {LR"(matchPattern "Box001" pattern:"box*" ignoreCase:false)", L"false"},
    {LR"(matchPattern "Box001" pattern:"B?x0*1")", L"true"},
    {LR"(getFilenameFile @"C:\Scenes\a.max")", LR"("a")"},
    {LR"(getFilenamePath @"C:\Scenes\a.max")", LR"("C:\\Scenes\\")"},
    {LR"(getFilenameType "/tmp/a.b.max")", LR"(".max")"},
    {LR"(stricmp "ABC" "abc")", L"0"},
    {L"assert_equal 3 (1 + 2)", L"true"},
    {L"assert_true (1 < 2)", L"true"},
    {L"assert_undefined undefined", L"true"},
};
INSTANTIATE_TEST_SUITE_P(Builtins, EvaluateTest, ::testing::ValuesIn(kBuiltins));

TEST_F(ScriptTest, PrintWritesThePrintedFormAndAnswersTheValue) {
    EXPECT_EQ(Run(LR"(print "a\"b")"), LR"("a\"b")");
    EXPECT_EQ(Run(L"print #(1, #x)"), L"#(1, #x)");
    EXPECT_EQ(output, L"\"a\\\"b\"\n#(1, #x)\n");
}

TEST_F(ScriptTest, FormatSubstitutesDisplayedForms) {
    EXPECT_EQ(Run(LR"(format "% and % = %\n" "a" #b [1,2,3])"), L"OK");
    EXPECT_EQ(Run(LR"(format "100\% of %\n" 2.5)"), L"OK");
    EXPECT_EQ(output, L"a and b = [1,2,3]\n100% of 2.5\n");
}

TEST_F(ScriptTest, ASelfHoldingArrayPrintsWithoutRecursing) {
    Value a = Execute(L"a = #(1); append a a; a");
    EXPECT_EQ(a.Print(), L"#(1, #(...))");
    a.AsArray().clear(); // break the cycle so the array can be freed
}

TEST_F(ScriptTest, TopLevelAssignmentCreatesAGlobalTheHostSees) {
    Execute(L"Made_Here = 12");
    auto made = GetGlobal(L"made_here");
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, Value::Integer(12));
    ClearGlobals();
    EXPECT_FALSE(GetGlobal(L"made_here").has_value());
}

TEST_F(ScriptTest, GlobalsPersistBetweenPrograms) {
    Execute(L"fn keep x = x + 1; counter = 1");
    EXPECT_EQ(Run(L"counter = keep counter; counter"), L"2");
}

} // namespace
} // namespace maxscript::testing
