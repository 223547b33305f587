#include "sdk/classdesc.h"
#include "sdk/fp.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>

namespace {

constexpr Interface_ID kCalcID(0x51A7E001, 0x00000001);

// A core interface the way a plug-in writes one: a derived descriptor that dispatches.
class Calculator : public FPInterfaceDesc {
public:
    enum { kAdd = 0, kNegate = 3, kGetBase = 10, kSetBase = 11 };
    Calculator()
        : FPInterfaceDesc(kCalcID, L"TestCalculator", 0, nullptr, FP_CORE,
                          {
                              {kAdd,
                               L"Add",
                               TYPE_INT,
                               {{L"a", TYPE_INT}, FPKeyword(L"b", TYPE_INT, FPValue::Int(1))}},
                              {kNegate, L"Negate", TYPE_FLOAT, {{L"x", TYPE_FLOAT}}},
                          },
                          {{kGetBase, kSetBase, L"Base", TYPE_INT}}) {}

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        switch (fid) {
        case kAdd:
            result = FPValue::Int(base + p->params[0].i + p->params[1].i);
            return FPS_OK;
        case kNegate:
            result = FPValue::Float(-(*p)[0].f);
            return FPS_OK;
        case kGetBase:
            result = FPValue::Int(base);
            return FPS_OK;
        case kSetBase:
            base = (*p)[0].i;
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }
    int base = 0;
};

Calculator theCalculator;

TEST(FPCoreInterface, IsRegisteredByConstruction) {
    EXPECT_EQ(GetCOREInterface(kCalcID), &theCalculator);
    EXPECT_EQ(host::FindCoreInterface(L"testcalculator"), &theCalculator);
    bool listed = false;
    for (int i = 0; i < NumCOREInterfaces(); ++i)
        listed = listed || GetCOREInterfaceAt(i) == &theCalculator;
    EXPECT_TRUE(listed);
    EXPECT_EQ(GetCOREInterfaceAt(NumCOREInterfaces()), nullptr);
    EXPECT_EQ(GetCOREInterfaceAt(-1), nullptr);
    EXPECT_EQ(theCalculator.GetDesc(), &theCalculator);
    EXPECT_EQ(theCalculator.GetID(), kCalcID);
}

TEST(FPCoreInterface, DestroyedDescriptorLeavesTheRegistry) {
    const Interface_ID id(0x51A7E001, 0x00000099);
    const int before = NumCOREInterfaces();
    {
        FPInterfaceDesc temporary(id, L"Temporary", 0, nullptr, FP_CORE);
        EXPECT_EQ(GetCOREInterface(id), &temporary);
        EXPECT_EQ(NumCOREInterfaces(), before + 1);
    }
    EXPECT_EQ(GetCOREInterface(id), nullptr);
    EXPECT_EQ(host::FindCoreInterface(L"Temporary"), nullptr);
    EXPECT_EQ(NumCOREInterfaces(), before);
}

TEST(FPInterfaceDescIntrospection, ListsFunctionsAndPropertiesInDeclarationOrder) {
    const FPInterfaceDesc& d = theCalculator;
    EXPECT_STREQ(d.InternalName(), L"TestCalculator");
    EXPECT_TRUE(d.IsCore());
    ASSERT_EQ(d.NumFunctions(), 2);
    EXPECT_EQ(d.GetFunction(0).id, Calculator::kAdd);
    EXPECT_EQ(d.GetFunction(0).name, L"Add");
    EXPECT_EQ(d.GetFunction(1).id, Calculator::kNegate);
    EXPECT_EQ(d.GetFunction(1).resultType, TYPE_FLOAT);
    EXPECT_THROW(d.GetFunction(2), host::OutOfRangeException);

    const FPFunctionDef* add = d.FindFunction(L"ADD");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->NumPositional(), 1);
    EXPECT_EQ(add->NumKeywords(), 1);
    EXPECT_TRUE(add->params[1].keyword);
    EXPECT_EQ(add->params[1].defaultValue.i, 1);
    EXPECT_EQ(d.FindFunction(static_cast<FunctionID>(3)), &d.GetFunction(1));
    EXPECT_EQ(d.FindFunction(static_cast<FunctionID>(4)), nullptr);
    EXPECT_EQ(d.FindFunction(L"Subtract"), nullptr);

    ASSERT_EQ(d.NumProperties(), 1);
    EXPECT_EQ(d.GetProperty(0).name, L"Base");
    EXPECT_EQ(d.GetProperty(0).getterID, Calculator::kGetBase);
    EXPECT_EQ(d.GetProperty(0).setterID, Calculator::kSetBase);
    EXPECT_EQ(d.FindProperty(L"base"), &d.GetProperty(0));
}

TEST(FPInvoke, DispatchesByFunctionID) {
    FPParams p{FPValue::Int(2), FPValue::Int(3)};
    FPValue result;
    EXPECT_EQ(theCalculator.Invoke(Calculator::kAdd, result, &p), FPS_OK);
    EXPECT_EQ(result.type, TYPE_INT);
    EXPECT_EQ(result.i, 5);

    FPParams setter{FPValue::Int(10)};
    EXPECT_EQ(theCalculator.Invoke(Calculator::kSetBase, &setter), FPS_OK);
    EXPECT_EQ(theCalculator.base, 10);
    theCalculator.base = 0;
}

TEST(FPInvoke, UnknownFunctionAnswersNoSuchFunction) {
    FPValue result;
    EXPECT_EQ(theCalculator.Invoke(77, result, nullptr), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(FPS_NO_SUCH_FUNCTION, -1);
    EXPECT_TRUE(result.IsVoid());
}

TEST(FPInvoke, MissingArgumentIsTheHostsRangeError) {
    FPParams none;
    EXPECT_THROW(theCalculator.Invoke(Calculator::kNegate, &none), host::OutOfRangeException);
}

// A mixin and the class that carries it.
constexpr Interface_ID kCounterID(0x51A7E002, 0x00000001);
constexpr Class_ID kCounterClassID(0x51A7E002, 0x00000002);

class CounterClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override;
    const wchar_t* ClassName() override { return L"Counter"; }
    SClass_ID SuperClassID() override { return 0x50; }
    Class_ID ClassID() override { return kCounterClassID; }
    const wchar_t* Category() override { return L"Tests"; }
};
CounterClassDesc theCounterClassDesc;

FPInterfaceDesc theCounterInterface(kCounterID, L"Counter", 0, &theCounterClassDesc, FP_MIXIN,
                                    {{0, L"Increment", TYPE_VOID, {}}});

// The object side of a mixin: it answers the interface's id with itself.
class Counter : public FPMixinInterface {
public:
    BaseInterface* GetInterface(Interface_ID id) { return id == kCounterID ? this : nullptr; }
    FPInterfaceDesc* GetDesc() override { return &theCounterInterface; }
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams*) override {
        if (fid != 0) return FPS_NO_SUCH_FUNCTION;
        ++count;
        return FPS_OK;
    }
    int count = 0;
};
void* CounterClassDesc::Create(BOOL) {
    return new Counter();
}

TEST(FPMixin, DescriptorIsBoundToItsClassAndFoundThroughTheObject) {
    EXPECT_FALSE(theCounterInterface.IsCore());
    EXPECT_EQ(GetCOREInterface(kCounterID), nullptr);
    ASSERT_EQ(theCounterClassDesc.NumInterfaces(), 1);
    EXPECT_EQ(theCounterClassDesc.GetInterface(0), &theCounterInterface);
    EXPECT_EQ(theCounterClassDesc.GetInterface(1), nullptr);
    EXPECT_EQ(theCounterClassDesc.GetInterface(kCounterID), &theCounterInterface);

    Counter counter;
    auto* fpi = dynamic_cast<FPMixinInterface*>(counter.GetInterface(kCounterID));
    ASSERT_NE(fpi, nullptr);
    EXPECT_EQ(fpi->GetID(), kCounterID);
    EXPECT_EQ(fpi->Invoke(0), FPS_OK);
    EXPECT_EQ(fpi->Invoke(1), FPS_NO_SUCH_FUNCTION);
    EXPECT_EQ(counter.count, 1);
}

TEST(FPMixin, BindingSurvivesADescriptorBuiltBeforeItsClassDescriptor) {
    // Static initialisation across files may build the interface descriptor first.
    alignas(CounterClassDesc) unsigned char storage[sizeof(CounterClassDesc)];
    auto* early = reinterpret_cast<CounterClassDesc*>(storage);
    std::optional<FPInterfaceDesc> desc;
    desc.emplace(Interface_ID(0x51A7E003, 1), L"Early", 0, early, FP_MIXIN);
    auto* cd = new (storage) CounterClassDesc();
    EXPECT_EQ(cd->NumInterfaces(), 1);
    EXPECT_EQ(cd->GetInterface(0), &*desc);
    desc.reset();
    EXPECT_EQ(cd->NumInterfaces(), 0);
    cd->~CounterClassDesc();
}

} // namespace
