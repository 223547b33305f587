// Published functions called from C++ through the same path as scripts, and scripts run through
// ExecuteMAXScriptScript.

#include "maxscript/bitarray.h"
#include "maxscript/maxscript.h"
#include "sdk/bitarray.h"
#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/fpscript.h"
#include "sdk/fptest.h"
#include "sdk/mxs.h"
#include "sdk/reference.h"
#include "sdk/scriptwrap.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

#include <string>

using maxscript::ErrorKind;
using maxscript::ScriptError;
using maxscript::Value;

namespace {

// A core interface that records what its dispatch received.
class Recorder : public FPInterfaceDesc {
public:
    enum : FunctionID {
        kTake = 0,
        kIndexOf = 1,
        kNodes = 2,
        kFlag = 3,
        kBits = 4,
        kExhaust = 5,
        kGetLimit = 10,
        kSetLimit = 11
    };
    Recorder()
        : FPInterfaceDesc(Interface_ID(0x5B1D0001, 1), L"BridgeRecorder", 0, nullptr, FP_CORE,
                          {{kTake,
                            L"Take",
                            TYPE_VOID,
                            {{L"index", TYPE_INDEX},
                             {L"text", TYPE_TSTR_BV},
                             FPKeyword(L"mode", TYPE_INDEX, FPValue::Index(0)),
                             FPKeyword(L"target", TYPE_REFTARG, FPValue::Null(TYPE_REFTARG))}},
                           {kIndexOf, L"IndexOf", TYPE_INDEX, {{L"value", TYPE_INT}}},
                           {kNodes, L"Indices", TYPE_INDEX_TAB, {{L"indices", TYPE_INDEX_TAB}}},
                           {kFlag, L"Flag", TYPE_BOOL, {{L"value", TYPE_INT}}},
                           {kBits,
                            L"Bits",
                            TYPE_BITARRAY,
                            {FPKeyword(L"bits", TYPE_BITARRAY, FPValue::Null(TYPE_BITARRAY))}},
                           {kExhaust, L"Exhaust", TYPE_VOID}},
                          {{kGetLimit, kSetLimit, L"Limit", TYPE_FLOAT}}) {}

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        ++calls;
        switch (fid) {
        case kTake:
            received = *p;
            return FPS_OK;
        case kIndexOf:
            result = FPValue::Index(p->params[0].i);
            return FPS_OK;
        case kNodes:
            result = FPValue::IntTab(*p->params[0].i_tab, TYPE_INDEX_TAB);
            return FPS_OK;
        case kFlag:
            result = FPValue::Int(p->params[0].i);
            return FPS_OK;
        case kBits:
            received = *p;
            result = p->params[0];
            return FPS_OK;
        case kExhaust:
            throw std::bad_alloc();
        case kGetLimit:
            result = FPValue::Float(limit);
            return FPS_OK;
        case kSetLimit:
            limit = p->params[0].f;
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

    int calls = 0;
    FPParams received;
    float limit = 1.5f;
};
Recorder theRecorder;

class ScriptBridge : public ::testing::Test {
protected:
    void SetUp() override {
        host::InstallScriptBridge();
        theRecorder.calls = 0;
        maxscript::SetListenerSink([this](const std::wstring& text) { listener += text; });
        host::test::ClearScriptErrorEvents();
    }
    void TearDown() override { maxscript::SetListenerSink({}); }

    static std::wstring ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const ScriptError& e) {
            return e.Text();
        }
        return L"(no error)";
    }

    std::wstring listener;
};

TEST_F(ScriptBridge, ArgumentsAreConvertedInDeclarationOrderWithKeywordDefaults) {
    EXPECT_TRUE(
        host::test::CallFP(L"BridgeRecorder", L"Take", {Value::Integer(3), Value::String(L"x")})
            .IsOk());
    const FPParams& p = theRecorder.received;
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p[0].type, TYPE_INDEX);
    EXPECT_EQ(p[0].i, 2); // 1-based in scripts, 0-based inside
    EXPECT_EQ(p[1].type, TYPE_TSTR_BV);
    EXPECT_STREQ(p[1].tstr->data(), L"x");
    EXPECT_EQ(p[2].i, 0); // the default is passed as declared
    EXPECT_EQ(p[3].type, TYPE_REFTARG);
    EXPECT_EQ(p[3].r, nullptr);

    host::test::CallFP(L"BridgeRecorder", L"Take", {Value::Integer(1), Value::Name(L"n")},
                       {{L"MODE", Value::Integer(2)}});
    EXPECT_EQ(theRecorder.received[2].i, 1);
}

TEST_F(ScriptBridge, IndexResultsComeBackOneBased) {
    EXPECT_EQ(host::test::CallFP(L"BridgeRecorder", L"IndexOf", {Value::Integer(0)}),
              Value::Integer(1));
    // The largest 0-based index has no 1-based one.
    try {
        host::test::CallFP(L"BridgeRecorder", L"IndexOf",
                           {Value::Integer(std::numeric_limits<int>::max())});
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Text(), L"-- Runtime error: index out of range: 2147483647 + 1");
    }
    const Value indices = host::test::CallFP(
        L"BridgeRecorder", L"Indices", {Value::Array({Value::Integer(4), Value::Integer(1)})});
    EXPECT_EQ(indices, Value::Array({Value::Integer(4), Value::Integer(1)}));
}

TEST_F(ScriptBridge, BitArraysAreArraysOfOneBasedNumbers) {
    const Value numbers = Value::Array({Value::Integer(2), Value::Integer(5)});
    EXPECT_EQ(host::test::CallFP(L"BridgeRecorder", L"Bits", {}, {{L"bits", numbers}}), numbers);
    const BitArray* bits = theRecorder.received[0].bits;
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->GetSize(), 5);
    EXPECT_EQ(bits->NumberSet(), 2);
    EXPECT_TRUE((*bits)[1]);
    EXPECT_TRUE((*bits)[4]);
    EXPECT_TRUE(host::test::CallFP(L"BridgeRecorder", L"Bits").IsUndefined()); // the null default
    EXPECT_EQ(ErrorOf([] {
                  host::test::CallFP(L"BridgeRecorder", L"Bits", {},
                                     {{L"bits", Value::Array({Value::Integer(0)})}});
              }),
              L"-- Unable to convert: #(0) to type: BitArray");
}

TEST_F(ScriptBridge, ScriptBitArraysPassAsTheyAre) {
    const Value bits = maxscript::MakeBitArray({false, true, false, false, true});
    EXPECT_EQ(host::test::CallFP(L"BridgeRecorder", L"Bits", {}, {{L"bits", bits}}),
              Value::Array({Value::Integer(2), Value::Integer(5)}));
    const BitArray* received = theRecorder.received[0].bits;
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->GetSize(), 5);
    EXPECT_EQ(received->NumberSet(), 2);
    EXPECT_TRUE((*received)[1]);
    EXPECT_TRUE((*received)[4]);
}

TEST_F(ScriptBridge, BoolResultsReadAnyNonZeroIntegerAsTrue) {
    EXPECT_EQ(host::test::CallFP(L"BridgeRecorder", L"Flag", {Value::Integer(256)}),
              Value::Bool(true));
    EXPECT_EQ(host::test::CallFP(L"BridgeRecorder", L"Flag", {Value::Integer(0)}),
              Value::Bool(false));
}

TEST_F(ScriptBridge, BadCallsFailBeforeDispatch) {
    const struct {
        std::function<void()> call;
        std::wstring error;
    } cases[] = {
        {[] { host::test::CallFP(L"BridgeRecorder", L"Take", {Value::Integer(1)}); },
         L"-- Argument count error: Take wanted 2, got 1"},
        {[] {
             host::test::CallFP(L"BridgeRecorder", L"Take",
                                {Value::String(L"1"), Value::String(L"x")});
         },
         L"-- Unable to convert: \"1\" to type: Integer"},
        {[] {
             host::test::CallFP(L"BridgeRecorder", L"Take", {Value::Integer(1), Value::Integer(2)});
         },
         L"-- Unable to convert: 2 to type: String"},
        {[] {
             host::test::CallFP(L"BridgeRecorder", L"Take",
                                {Value::Integer(1), Value::Undefined()});
         },
         L"-- Unable to convert: undefined to type: String"},
        {[] {
             host::test::CallFP(L"BridgeRecorder", L"Take",
                                {Value::Integer(1), Value::String(L"x")},
                                {{L"target", Value::Integer(3)}});
         },
         L"-- Unable to convert: 3 to type: ReferenceTarget"},
        {[] { host::test::CallFP(L"BridgeRecorder", L"Flag", {Value::Bool(true)}); },
         L"-- Unable to convert: true to type: Integer"},
        {[] { host::test::CallFP(L"BridgeRecorder", L"Nope"); },
         L"-- Unknown property: \"Nope\" in <Interface:BridgeRecorder>"},
        // The smallest integer has no 0-based index, alone or in a table.
        {[] {
             host::test::CallFP(
                 L"BridgeRecorder", L"Take",
                 {Value::Integer(std::numeric_limits<int>::min()), Value::String(L"x")});
         },
         L"-- Runtime error: index out of range: -2147483648"},
        {[] {
             host::test::CallFP(L"BridgeRecorder", L"Indices",
                                {Value::Array({Value::Integer(1),
                                               Value::Integer(std::numeric_limits<int>::min())})});
         },
         L"-- Runtime error: index out of range: -2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.error);
    EXPECT_EQ(theRecorder.calls, 0);
}

TEST_F(ScriptBridge, AFunctionThatRunsOutOfMemoryIsAScriptError) {
    EXPECT_EQ(ErrorOf([] { host::test::CallFP(L"BridgeRecorder", L"Exhaust"); }),
              L"-- Runtime error: out of memory");
}

TEST_F(ScriptBridge, PropertiesGoThroughTheirGetterAndSetter) {
    EXPECT_TRUE(ExecuteMAXScriptScript(L"BridgeRecorder.limit = 4; BridgeRecorder.Limit * 2"));
    EXPECT_FLOAT_EQ(theRecorder.limit, 4.0f);
    FPValue result;
    EXPECT_TRUE(
        ExecuteMAXScriptScript(L"BridgeRecorder.Limit", kScriptSourceNonEmbedded, FALSE, &result));
    EXPECT_EQ(result.type, TYPE_FLOAT);
    EXPECT_FLOAT_EQ(result.f, 4.0f);
}

TEST_F(ScriptBridge, ExecuteConvertsTheScriptsValue) {
    const struct {
        const wchar_t* script;
        int type;
    } cases[] = {
        {L"\"abc\"", TYPE_STRING}, {L"1 + 2", TYPE_INT},
        {L"0.5", TYPE_FLOAT},      {L"1 == 1", TYPE_BOOL},
        {L"undefined", TYPE_VOID}, {L"ok", TYPE_VOID},
        {L"#foo", TYPE_NAME},      {L"BridgeRecorder", TYPE_INTERFACE},
    };
    for (const auto& c : cases) {
        FPValue result = FPValue::Int(99);
        EXPECT_TRUE(ExecuteMAXScriptScript(c.script, kScriptSourceNonEmbedded, FALSE, &result))
            << c.script;
        EXPECT_EQ(result.type, c.type) << c.script;
    }
    FPValue text;
    ExecuteMAXScriptScript(L"\"a\" + \"b\"", kScriptSourceNonEmbedded, FALSE, &text);
    EXPECT_STREQ(text.s, L"ab");
    EXPECT_TRUE(text.OwnsPayload());
    FPValue iface;
    ExecuteMAXScriptScript(L"BridgeRecorder", kScriptSourceNonEmbedded, FALSE, &iface);
    EXPECT_EQ(iface.fpi, &theRecorder);
}

TEST_F(ScriptBridge, ScriptErrorsAnswerFalseAndReachTheListenerUnlessQuiet) {
    FPValue result = FPValue::Int(1);
    EXPECT_FALSE(ExecuteMAXScriptScript(L"DestroyDialog Torvanes_Manager", kScriptSourceNonEmbedded,
                                        FALSE, &result));
    EXPECT_TRUE(result.IsVoid());
    EXPECT_NE(listener.find(L"-- "), std::wstring::npos);
    EXPECT_EQ(host::test::ScriptErrorEvents().size(), 1u);

    listener.clear();
    EXPECT_FALSE(ExecuteMAXScriptScript(L"Torvanes_Manager.open", kScriptSourceNonEmbedded, TRUE,
                                        &result, FALSE));
    EXPECT_TRUE(result.IsVoid());
    EXPECT_EQ(listener, L"");
    EXPECT_EQ(host::test::ScriptErrorEvents().size(), 1u); // quiet errors are no events

    EXPECT_FALSE(ExecuteMAXScriptScript(L"Torvanes_Manager.open", kScriptSourceNonEmbedded, TRUE,
                                        nullptr, TRUE));
    EXPECT_NE(listener.find(L"-- Unknown property: \"open\" in undefined"), std::wstring::npos)
        << listener;
}

// A primitive as a plug-in registers one.
int primitiveCalls = 0;
Value Primitive0(const maxscript::Args& args) {
    if (args.Count() != 0) throw ArgCountError(L"BridgePrimitive", 0, args.Count());
    ++primitiveCalls;
    return Value::Ok();
}

TEST_F(ScriptBridge, PrimitivesAreCallableWhileTheyExist) {
    primitiveCalls = 0;
    {
        Primitive primitive(L"BridgePrimitive", &Primitive0, 0);
        EXPECT_TRUE(ExecuteMAXScriptScript(L"BridgePrimitive()"));
        EXPECT_EQ(primitiveCalls, 1);
        EXPECT_FALSE(ExecuteMAXScriptScript(L"bridgeprimitive 1 2"));
        EXPECT_NE(listener.find(L"-- Argument count error: BridgePrimitive wanted 0, got 2"),
                  std::wstring::npos)
            << listener;
        EXPECT_EQ(primitiveCalls, 1);
    }
    FPValue gone;
    EXPECT_TRUE(ExecuteMAXScriptScript(L"BridgePrimitive", kScriptSourceNonEmbedded, FALSE, &gone));
    EXPECT_TRUE(gone.IsVoid()); // undefined once the primitive is destroyed
}

TEST(ArgCountError, IsTheInterpretersArgumentCountError) {
    const ArgCountError e(L"OpenTorvanesManager", 0, 1);
    EXPECT_EQ(e.Kind(), ErrorKind::ArgumentCount);
    EXPECT_EQ(e.Text(), L"-- Argument count error: OpenTorvanesManager wanted 0, got 1");
}

// A mixin on a reference target, found through its class descriptor.
constexpr Interface_ID kTallyID(0x5B1D0002, 1);
constexpr Class_ID kTallyClassID(0x5B1D0002, 2);

class TallyClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Tally"; }
    SClass_ID SuperClassID() override { return 0x200; }
    Class_ID ClassID() override { return kTallyClassID; }
    const wchar_t* Category() override { return L"Tests"; }
};
TallyClassDesc theTallyClassDesc;
FPInterfaceDesc
    theTallyInterface(kTallyID, L"Tally", 0, &theTallyClassDesc, FP_MIXIN,
                      {{0, L"Add", TYPE_INT, {FPKeyword(L"n", TYPE_INT, FPValue::Int(1))}},
                       {1, L"Self", TYPE_REFTARG}},
                      {{10, FP_NO_FUNCTION, L"Total", TYPE_INT}});

class Tally : public ReferenceTarget, public FPMixinInterface {
public:
    Class_ID ClassID() override { return kTallyClassID; }
    SClass_ID SuperClassID() override { return 0x200; }
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == kTallyID ? static_cast<FPMixinInterface*>(this)
                              : ReferenceTarget::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return &theTallyInterface; }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        switch (fid) {
        case 0:
            total += p->params[0].i;
            result = FPValue::Int(total);
            return FPS_OK;
        case 1:
            result = FPValue::RefTarg(this);
            return FPS_OK;
        case 10:
            result = FPValue::Int(total);
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }
    int total = 0;
};

class MixinBridge : public ScriptBridge {
protected:
    void SetUp() override {
        ScriptBridge::SetUp();
        host::RegisterHostClass(&theTallyClassDesc);
    }
    void TearDown() override {
        host::UnregisterHostClass(&theTallyClassDesc);
        ScriptBridge::TearDown();
    }
};

TEST_F(MixinBridge, MixinFunctionsAreMethodsOfTheTarget) {
    Tally tally;
    EXPECT_EQ(host::test::CallMixin(&tally, L"Tally", L"Add"), Value::Integer(1));
    EXPECT_EQ(host::test::CallMixin(&tally, L"tally", L"add", {}, {{L"n", Value::Integer(4)}}),
              Value::Integer(5));

    const Value object = host::script::Wrap(&tally);
    ASSERT_TRUE(object.IsObject());
    EXPECT_EQ(object.AsObject()->PrintForm(), L"ReferenceTarget:Tally");
    EXPECT_EQ(object.AsObject()->GetProperty(L"Total"), Value::Integer(5));
    EXPECT_EQ(object.AsObject()->CallMethod(L"Add", {}, {}), Value::Integer(6));
    EXPECT_EQ(host::script::Unwrap(object), &tally);
    // A target result is the same object again.
    EXPECT_EQ(object.AsObject()->CallMethod(L"Self", {}, {}), object);
    EXPECT_EQ(host::GetMixinProperty(&tally, L"Tally"), host::MakeInterfaceValue(&tally));

    EXPECT_EQ(host::CallMixinMethod(&tally, L"Remove", {}, {}), std::nullopt);
    EXPECT_FALSE(host::SetMixinProperty(&tally, L"Nothing", Value::Integer(1)));
    EXPECT_EQ(ErrorOf([&] { object.AsObject()->SetProperty(L"Total", Value::Integer(1)); }),
              L"-- Runtime error: The property Total is read-only");
}

TEST_F(MixinBridge, ATargetOfAnUnknownClassOffersNoMixins) {
    host::UnregisterHostClass(&theTallyClassDesc);
    Tally tally;
    EXPECT_EQ(host::CallMixinMethod(&tally, L"Add", {}, {}), std::nullopt);
    EXPECT_EQ(ErrorOf([&] { host::test::CallMixin(&tally, L"Tally", L"Add"); }),
              L"-- Runtime error: The object has no interface named Tally");
}

} // namespace
