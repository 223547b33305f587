// Choosing placeholder objects and default controllers.

#include "core/placeholders.h"

#include <gtest/gtest.h>

#include "core/EmptyBaseObject.h"
#include "core/EmptyShape.h"
#include "core/classids.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "support/torvanes_loaded.h"

namespace {

template <class T> bool IsA(Object* obj) {
    return dynamic_cast<T*>(obj) != nullptr;
}

struct Owned {
    explicit Owned(Animatable* a) : anim(a) {}
    ~Owned() {
        if (anim) anim->DeleteThis();
    }
    Animatable* anim;
};

TEST(CreatePlaceholderObject, ShapesGetAnEmptyShapeEverythingElseAnEmptyBaseObject) {
    Owned forNull(CreatePlaceholderObject(nullptr));
    EXPECT_TRUE(IsA<EmptyBaseObject>(static_cast<Object*>(forNull.anim)));

    Owned light(host::NewOmniLight());
    Owned forLight(CreatePlaceholderObject(static_cast<Object*>(light.anim)));
    EXPECT_TRUE(IsA<EmptyBaseObject>(static_cast<Object*>(forLight.anim)));

    struct Camera : CameraObject {};
    Owned camera(new Camera);
    Owned forCamera(CreatePlaceholderObject(static_cast<Object*>(camera.anim)));
    EXPECT_TRUE(IsA<EmptyBaseObject>(static_cast<Object*>(forCamera.anim)));

    Owned dummy(host::NewDummyObject());
    Owned forDummy(CreatePlaceholderObject(static_cast<Object*>(dummy.anim)));
    EXPECT_TRUE(IsA<EmptyBaseObject>(static_cast<Object*>(forDummy.anim)));

    EmptyShape shape;
    Owned forShape(CreatePlaceholderObject(&shape));
    EXPECT_TRUE(IsA<EmptyShape>(static_cast<Object*>(forShape.anim)));
    EXPECT_NE(forShape.anim, &shape);

    EmptyBaseObject geom;
    Owned forGeom(CreatePlaceholderObject(&geom));
    EXPECT_TRUE(IsA<EmptyBaseObject>(static_cast<Object*>(forGeom.anim)));
}

struct ControllerCase {
    SClass_ID asked;
    Class_ID passed;
    SClass_ID sclass;
    Class_ID made;
};

class CreateDefaultControllerTest : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(CreateDefaultControllerTest, MakesTheHostsDefaultClass) {
    const ControllerCase& c = GetParam();
    Owned ctrl(CreateDefaultController(c.asked, c.passed));
    ASSERT_NE(ctrl.anim, nullptr);
    EXPECT_EQ(ctrl.anim->SuperClassID(), c.sclass);
    EXPECT_EQ(ctrl.anim->ClassID(), c.made);
}

const Class_ID kIgnored(0x1234, 0x5678);

INSTANTIATE_TEST_SUITE_P(
    Superclasses, CreateDefaultControllerTest,
    ::testing::Values(ControllerCase{0x9003, kIgnored, 0x9003, Class_ID(0x2001, 0)},
                      ControllerCase{0x9005, kIgnored, 0x9005, Class_ID(0x442314, 0)},
                      ControllerCase{0x9008, kIgnored, 0x9008, Class_ID(0x2005, 0)},
                      ControllerCase{0x900b, kIgnored, 0x900b, Class_ID(0x2002, 0)},
                      ControllerCase{0x900c, kIgnored, 0x900c, Class_ID(0x2003, 0)},
                      ControllerCase{0x900d, kIgnored, 0x900d, Class_ID(0x2004, 0)},
                      ControllerCase{0x9012, kIgnored, 0x9012, Class_ID(0x442316, 0)},
                      // Any other superclass: a point4 controller of the class passed.
                      ControllerCase{0x9006, Class_ID(0x442316, 0), 0x9012,
                                     Class_ID(0x442316, 0)}));

TEST(CreateDefaultController, UnknownClassGivesNull) {
    EXPECT_EQ(CreateDefaultController(0x9006, Class_ID(0x1234, 0x5678)), nullptr);
}

// The early capability query: the placeholders and the reference helper refuse animation
// copying, so the parameter walks pass them by; the reference holder keeps the default.
TEST(PluginClasses, EarlyCapabilityQueryAsRegistered) {
    LoadTorvanes();
    struct Case {
        const char* name;
        SClass_ID sc;
        Class_ID cls;
        bool answer;
    };
    const Case cases[] = {
        {"EmptyBaseObject", 0x10, Class_ID(0x8663dfa5, 0x3f273888), false},
        {"EmptyController", 0x9008, Class_ID(0x8663dfa5, 0x3f273889), false},
        {"EmptyShape", 0x40, Class_ID(0x8663dfa5, 0x3f273891), false},
        {"TorvanesHelper", 0x50, TORVANESHELPER_CLASS_ID, false},
        {"RefHolder", 0x10, Class_ID(0x8663dfa5, 0x3f273890), true},
    };
    for (const Case& c : cases) {
        Owned made(static_cast<Animatable*>(GetCOREInterface()->CreateInstance(c.sc, c.cls)));
        ASSERT_NE(made.anim, nullptr) << c.name;
        EXPECT_EQ(made.anim->ClassID(), c.cls) << c.name;
        EXPECT_EQ(made.anim->CanCopyAnim() != FALSE, c.answer) << c.name;
    }
}

} // namespace
