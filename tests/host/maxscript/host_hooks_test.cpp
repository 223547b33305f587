// How scripts reach the host: $paths, globals answered by the host, properties and methods of
// host objects, class constructors, collections, `max` commands and undo contexts.

#include "fake_host.h"
#include "script_fixture.h"

namespace maxscript::testing {
namespace {

class HostHooksTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        box->properties[L"pos"] = Value::Point3(1, 2, 3);
        spaced->properties[L"pos"] = Value::Point3(0, 0, 0);
        objects->children = {Value::Object(box), Value::Object(spaced)};
        SetPathResolver([this](const std::wstring& path) {
            paths.push_back(path);
            if (path == L"box01") return Value::Object(box);
            if (path == L"name with spaces" || path.empty()) return Value::Object(spaced);
            return Value();
        });
        SetGlobalResolver([this](const std::wstring& name) -> std::optional<Value> {
            if (SameName(name, L"Torvanes")) return Value::Object(iface);
            if (SameName(name, L"FakeBox")) return Value::Object(boxClass);
            if (SameName(name, L"objects")) return Value::Object(objects);
            return std::nullopt;
        });
    }

    std::shared_ptr<FakeObject> box = std::make_shared<FakeObject>(L"FakeBox", L"box01");
    std::shared_ptr<FakeObject> spaced =
        std::make_shared<FakeObject>(L"FakeBox", L"name with spaces");
    std::shared_ptr<FakeObject> iface = std::make_shared<FakeObject>(L"Interface", L"Torvanes");
    std::shared_ptr<FakeObject> objects = std::make_shared<FakeObject>(L"Collection", L"all");
    std::shared_ptr<FakeClass> boxClass = std::make_shared<FakeClass>(L"FakeBox");
    std::vector<std::wstring> paths;
};

TEST_F(HostHooksTest, PathsResolveThroughTheHost) {
    EXPECT_EQ(Run(L"$box01.name"), L"\"box01\"");
    EXPECT_EQ(Run(L"$'name with spaces'.name"), L"\"name with spaces\"");
    EXPECT_EQ(Run(L"$.name"), L"\"name with spaces\"");
    EXPECT_EQ(Run(L"$box*"), L"undefined");
    EXPECT_EQ(Run(L"$box01 == $box01"), L"true");
    EXPECT_EQ(Run(L"$box01 == $'name with spaces'"), L"false");
    EXPECT_EQ(paths,
              (std::vector<std::wstring>{L"box01", L"name with spaces", L"", L"box*", L"box01",
                                         L"box01", L"box01", L"name with spaces"}));
    EXPECT_EQ(ErrorOf(L"$missing.name"), L"-- Unknown property: \"name\" in undefined");
}

TEST_F(HostHooksTest, PropertiesReadAndWriteThroughTheObject) {
    Execute(L"$box01.name = \"renamed\"");
    EXPECT_EQ(box->properties[L"name"], Value::String(L"renamed"));
    Execute(L"$box01.pos.x = 5");
    EXPECT_EQ(box->properties[L"pos"], Value::Point3(5, 2, 3));
    Execute(L"$box01.pos += [1,1,1]");
    EXPECT_EQ(box->properties[L"pos"], Value::Point3(6, 3, 4));
    EXPECT_EQ(ErrorOf(L"$box01.colour"), L"-- Unknown property: \"colour\" in $FakeBox:box01");
    EXPECT_EQ(ErrorOf(L"$box01.colour = 1"), L"-- Unknown property: \"colour\" in $FakeBox:box01");
}

TEST_F(HostHooksTest, MethodCallsPassPositionalAndKeywordArguments) {
    EXPECT_EQ(Run(L"Torvanes.AddTorvane 1 \"b\" useNames:true"), L"OK");
    EXPECT_EQ(Run(L"$box01.Reload()"), L"OK");
    EXPECT_EQ(iface->calls, (std::vector<std::wstring>{L"AddTorvane(1, \"b\", useNames:true)"}));
    EXPECT_EQ(box->calls, (std::vector<std::wstring>{L"Reload()"}));
    EXPECT_EQ(ErrorOf(L"Torvanes.NoSuchFunction 1"),
              L"-- Unknown property: \"NoSuchFunction\" in $Interface:Torvanes");
}

TEST_F(HostHooksTest, ClassesConstructWithKeywordPropertiesAndAnswerClassOf) {
    Execute(L"b = FakeBox name:\"b1\" length:10");
    ASSERT_EQ(boxClass->made.size(), 1u);
    EXPECT_EQ(boxClass->made[0]->properties[L"length"], Value::Integer(10));
    EXPECT_EQ(Run(L"b.name"), L"\"b1\"");
    EXPECT_EQ(Run(L"classOf b == FakeBox"), L"true");
    EXPECT_EQ(Run(L"classOf b"), L"FakeBox");
    EXPECT_EQ(Run(L"superClassOf b"), L"FakeSuper");
    EXPECT_EQ(Run(L"isKindOf b FakeBox"), L"true");
    EXPECT_EQ(ErrorOf(L"FakeBox 1"), L"-- Argument count error: FakeBox wanted 0, got 1");
    EXPECT_EQ(ErrorOf(L"$box01 1"), L"-- Type error: Call needs function or class, got: "
                                    L"$FakeBox:box01");
}

TEST_F(HostHooksTest, CollectionsIndexAndIterate) {
    EXPECT_EQ(Run(L"for o in objects collect o.name"), L"#(\"box01\", \"name with spaces\")");
    EXPECT_EQ(Run(L"objects[2].name"), L"\"name with spaces\"");
    EXPECT_EQ(Run(L"(objects as array).count"), L"2");
    EXPECT_EQ(ErrorOf(L"for x in $box01 do x"),
              L"-- Type error: for-in needs a collection, got: $FakeBox:box01");
    EXPECT_EQ(ErrorOf(L"$box01[1] = 2"), L"-- No \"\"put\"\" function for $FakeBox:box01");
}

TEST_F(HostHooksTest, ScriptGlobalsHideHostAnswers) {
    EXPECT_EQ(Run(L"Torvanes == undefined"), L"false");
    Execute(L"Torvanes = 5");
    EXPECT_EQ(Run(L"Torvanes"), L"5");
    ClearGlobals();
    EXPECT_EQ(Run(L"Torvanes.name"), L"\"Torvanes\"");
}

TEST_F(HostHooksTest, HostFailuresBecomeScriptErrors) {
    SetPathResolver([](const std::wstring&) -> Value { throw std::runtime_error("scene gone"); });
    EXPECT_EQ(ErrorOf(L"$box01"), L"-- Runtime error: scene gone");
}

TEST_F(ScriptTest, MaxCommandsGoToTheHandler) {
    std::vector<std::vector<std::wstring>> commands;
    SetMaxCommandHandler(
        [&](const std::vector<std::wstring>& words) { commands.push_back(words); });
    EXPECT_EQ(Run(L"max undo"), L"OK");
    EXPECT_EQ(Run(L"max redo; max file open"), L"OK");
    EXPECT_EQ(commands,
              (std::vector<std::vector<std::wstring>>{{L"undo"}, {L"redo"}, {L"file", L"open"}}));
}

TEST_F(ScriptTest, UndoContextsWrapTheirExpression) {
    std::vector<bool> contexts;
    SetUndoContextHandler([&](bool on, const std::function<Value()>& body) {
        contexts.push_back(on);
        return body();
    });
    EXPECT_EQ(Run(L"undo off (x = 1; x + 1)"), L"2");
    EXPECT_EQ(Run(L"undo on x = 5"), L"5");
    EXPECT_EQ(Run(L"undo \"rename\" on (x = 6)"), L"6");
    EXPECT_EQ(Run(L"x"), L"6");
    EXPECT_EQ(contexts, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(ErrorOf(L"undo on (undefined.x)"), L"-- Unknown property: \"x\" in undefined");
}

TEST_F(ScriptTest, WithoutAnUndoHandlerTheBodyStillRuns) {
    EXPECT_EQ(Run(L"undo off 7"), L"7");
}

TEST_F(ScriptTest, RegisteredFunctionsAndValuesSurviveClearGlobals) {
    RegisterGlobalValue(L"HostConstant", Value::Integer(3));
    std::vector<std::wstring> seen;
    RegisterGlobalFunction(L"hostEcho", [&](const Args& args) {
        seen.push_back(args.name + L":" + std::to_wstring(args.Count()) + L":" +
                       args.keywords.Get(L"Mode", Value::Name(L"none")).Print());
        return args.Count() ? args[0] : Value::Ok();
    });
    EXPECT_EQ(Run(L"hostEcho HostConstant mode:#fast"), L"3");
    ClearGlobals();
    EXPECT_EQ(Run(L"HOSTECHO()"), L"OK");
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"hostEcho:1:#fast", L"hostEcho:0:#none"}));
}

TEST_F(ScriptTest, ScriptFunctionsCanBeCalledFromTheHost) {
    Value fn = Execute(L"fn twice x k:1 = x * 2 + k");
    Args args;
    args.name = L"twice";
    args.positional = {Value::Integer(4)};
    args.keywords.Set(L"k", Value::Integer(10));
    EXPECT_EQ(fn.AsFunction()->Call(args), Value::Integer(18));
}

} // namespace
} // namespace maxscript::testing
