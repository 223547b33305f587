// Parameter-block details and the class tests of the scene utilities.

#include "core/paramutil.h"

#include "blockowner.h"
#include "core/classtests.h"
#include "core/modstack.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/mtl.h"

#include <gtest/gtest.h>

namespace {

using coretest::BlockOwner;

// An animatable that answers what a test sets: superclass, Class_ID, the capability query
// that decides copying animation, and the numeric interfaces.
class Probe : public Animatable {
public:
    Probe(SClass_ID sc, Class_ID cls, BOOL copies = TRUE) : sc_(sc), cls_(cls), copies_(copies) {}
    SClass_ID SuperClassID() override { return sc_; }
    Class_ID ClassID() override { return cls_; }
    BOOL CanCopyAnim() override { return copies_; }
    void* GetInterface(ULONG id) override { return id == answered ? this : nullptr; }
    using Animatable::GetInterface;
    ULONG answered = 0;

private:
    SClass_ID sc_;
    Class_ID cls_;
    BOOL copies_;
};

TEST(ParamUtil, NamesOfParametersAndTheirOwner) {
    auto* owner = new BlockOwner(SCLASS_REFMAKER, Class_ID(1, 2));
    IParamBlock2* pb = owner->Block();
    EXPECT_EQ(GetPblock2Owner(pb), owner);
    EXPECT_EQ(GetParamName(pb, coretest::kTarget).str(), L"target");
    EXPECT_EQ(GetParamName(pb, coretest::kUnnamed).str(), L"unnamed");
    EXPECT_EQ(GetParamName(pb, 99).str(), L"unnamed"); // no such parameter: no name
    owner->DeleteMe();
}

TEST(ParamUtil, ScalarTypesAreTheOneNumberKinds) {
    const int scalar[] = {0, 1, 4, 5, 6, 7, 11, 12, 13, 19};
    for (int type = -1; type < 0x900; ++type) {
        const bool expected =
            std::find(std::begin(scalar), std::end(scalar), type) != std::end(scalar);
        EXPECT_EQ(IsScalarParamType(type), expected) << type;
    }
}

struct ClassCase {
    SClass_ID sc;
    Class_ID cls;
    bool expected;
};

class ListedControllers : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ListedControllers, AreMatchedLikeParameterBlocks) {
    Probe probe(GetParam().sc, GetParam().cls);
    EXPECT_EQ(IsParamBlockOrListedController(&probe), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ListedControllers,
    ::testing::Values(ClassCase{SCLASS_PARAMBLOCK2, Class_ID(0x82, 0), true},
                      ClassCase{SCLASS_PARAMBLOCK2, Class_ID(5, 5), true},
                      ClassCase{SCLASS_CTRL_FLOAT, Class_ID(0x40585238, 0x2503240d), true},
                      ClassCase{SCLASS_CTRL_FLOAT, Class_ID(0x72ed43dc, 0x3ec96a0a), true},
                      ClassCase{SCLASS_CTRL_FLOAT, Class_ID(0x094e2d9c, 0x02c702b5), true},
                      ClassCase{SCLASS_CTRL_FLOAT, Class_ID(0x507514e5, 0x30b07fad), true},
                      ClassCase{SCLASS_CTRL_FLOAT, Class_ID(0x18d026a1, 0x347d1cf3), false},
                      ClassCase{SCLASS_CTRL_MATRIX3, Class_ID(0x18d026a1, 0x347d1cf3), true},
                      ClassCase{SCLASS_CTRL_MATRIX3, Class_ID(0x40585238, 0x2503240d), false},
                      ClassCase{SCLASS_CTRL_POINT3, Class_ID(0x40585238, 0x2503240d), false},
                      ClassCase{SCLASS_PARAMBLOCK, Class_ID(0x82, 0), false}));

class StdLights : public ::testing::TestWithParam<ClassCase> {};

TEST_P(StdLights, AreKnownByClass) {
    Probe probe(GetParam().sc, GetParam().cls);
    EXPECT_EQ(IsStdLightClass(&probe), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, StdLights,
    ::testing::Values(ClassCase{SCLASS_LIGHT, Class_ID(0x1010, 0), false},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x1011, 0), true},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x1013, 0), true},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x1015, 0), true},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x1016, 0), false},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x1012, 1), false},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x32375fcc, 0x0b025cf0), true},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x658d4f97, 0x72cd4259), true},
                      ClassCase{SCLASS_LIGHT, Class_ID(0x658d4f97, 0), false}));

class ListedNodeObjects : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ListedNodeObjects, AreKnownByClass) {
    Probe probe(GetParam().sc, GetParam().cls);
    EXPECT_EQ(IsListedNodeObjectClass(&probe), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ListedNodeObjects,
    ::testing::Values(ClassCase{SCLASS_HELPER, Class_ID(0xe11, 0), true},
                      ClassCase{SCLASS_HELPER, Class_ID(0x67c1cd47, 0x7782f878), true},
                      ClassCase{SCLASS_HELPER, Class_ID(0x0ee23de9, 0xfa432946), true},
                      ClassCase{SCLASS_HELPER, Class_ID(0xe11, 1), false},
                      ClassCase{SCLASS_HELPER, Class_ID(0x67c1cd47, 0), false}));

TEST(ClassTests, NumericInterfaces) {
    Probe both(SCLASS_CTRL_FLOAT, Class_ID(1, 1));
    EXPECT_FALSE(HasInterface1010(&both));
    EXPECT_FALSE(HasInterface1090(&both));
    both.answered = 0x1010;
    EXPECT_TRUE(HasInterface1010(&both));
    EXPECT_FALSE(HasInterface1090(&both));
    both.answered = 0x1090;
    EXPECT_TRUE(HasInterface1090(&both));
    // Every host controller answers 0x1010.
    Control* ctrl = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_TRUE(HasInterface1010(ctrl));
    ctrl->DeleteMe();
}

class NamedAttrib : public CustAttrib {
public:
    explicit NamedAttrib(const wchar_t* name) : name_(name) {}
    const wchar_t* GetName(bool) override { return name_; }

private:
    const wchar_t* name_;
};

class NamedMtl : public Mtl {
public:
    BOOL CanCopyAnim() override { return copies; }
    BOOL copies = TRUE;
};

TEST(ParamUtil, KstudioMatDataIsKnownByNameAndByCopyingAnimation) {
    NamedAttrib plain(L"Extra");
    NamedAttrib kstudio(L"KstudioMatData");
    EXPECT_TRUE(IsNotKstudioMatData(&plain)); // attributes refuse copying by default
    EXPECT_FALSE(IsNotKstudioMatData(&kstudio));
    plain.SetCanCopyAnim(TRUE);
    EXPECT_FALSE(IsNotKstudioMatData(&plain));

    NamedMtl mtl;
    mtl.SetName(L"KstudioMatData");
    mtl.copies = FALSE;
    EXPECT_FALSE(IsNotKstudioMatData(&mtl));
    mtl.SetName(L"Brick");
    EXPECT_TRUE(IsNotKstudioMatData(&mtl));
    EXPECT_EQ(GetMtlName(&mtl).str(), L"Brick");
}

} // namespace
