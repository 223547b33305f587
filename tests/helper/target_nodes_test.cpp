// The target of a referenced target light or target camera that the user deleted stays
// deleted, whatever the user changes on the light or camera afterwards, across reloads.

#include <gtest/gtest.h>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "reference_fixture.h"
#include "sdk/control.h"
#include "sdk/gencamera.h"
#include "sdk/genlight.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/lookat.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/trackedclasses.h"

namespace {

using reftest::ReferenceTest;

struct TargetCase {
    const char* name;
    bool camera;
    // A change of the light's or camera's object after the target was deleted.
    void (*edit)(Object* object);
};

const TargetCase kTargetCases[] = {
    {"light_setting", false, [](Object* o) { AsGenLight(o)->SetLightSetting(0x0010, 1); }},
    {"light_multiplier", false,
     [](Object* o) { static_cast<LightObject*>(o)->SetIntensity(0, 2.5f); }},
    {"camera_setting", true, [](Object* o) { AsGenCamera(o)->SetCameraSetting(0x01, 1); }},
    {"camera_field_of_view", true, [](Object* o) { o->GetParamBlock(0)->SetValue(0, 0, 50.0f); }},
};

class TargetNodes : public ReferenceTest, public ::testing::WithParamInterface<TargetCase> {
protected:
    // The file: "Thing", a target light or camera aimed at "Aim" by its look-at controller.
    WStr WriteAimed(bool camera) {
        return WriteFile(L"aimed.max", [&] {
            INode* aim = Dummy(L"Aim");
            Object* object = camera
                                 ? static_cast<Object*>(static_cast<Animatable*>(
                                       ip->CreateInstance(SCLASS_CAMERA, TARGET_CAMERA_CLASS_ID)))
                                 : host::NewStandardLight(Class_ID(0x1012, 0));
            INode* thing = ip->CreateObjectNode(object, L"Thing");
            auto* lookAt = static_cast<Control*>(static_cast<Animatable*>(
                ip->CreateInstance(SCLASS_CTRL_MATRIX3, LOOKAT_CONTROL_CLASS_ID)));
            thing->SetTMController(lookAt);
            ASSERT_TRUE(GetLookAtInterface(lookAt)->SetTarget(aim));
        });
    }
    INode* TargetOf(INode* node) {
        ILookAtControl* lookAt = GetLookAtInterface(node->GetTMController());
        return lookAt ? lookAt->GetTarget() : nullptr;
    }
    bool OnListOfNodesToDelete(TorvanesHelper* helper) {
        const WStrTab& names = helper->GetNodesToDelete();
        for (int i = 0; i < names.Count(); ++i)
            if (names[i] && *names[i] == WStr(L"Aim")) return true;
        return false;
    }
};

TEST_P(TargetNodes, ADeletedTargetStaysDeleted) {
    const TargetCase& c = GetParam();
    TorvanesHelper* helper = AddHelper(WriteAimed(c.camera));
    ASSERT_EQ(LoadReference(helper), 1);
    ASSERT_NE(Find(L"Aim"), nullptr);
    ASSERT_EQ(TargetOf(Find(L"Thing")), Find(L"Aim"));
    theHold.Begin();
    ip->DeleteNode(Find(L"Aim"));
    theHold.Accept(L"Delete");
    ASSERT_TRUE(OnListOfNodesToDelete(helper));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        theHold.Begin();
        c.edit(Find(L"Thing")->GetObjectRef());
        theHold.Accept(L"Edit");
        EXPECT_TRUE(OnListOfNodesToDelete(helper)) << "the change keeps the deletion";
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(Find(L"Aim"), nullptr) << "the target stays deleted";
        ASSERT_NE(Find(L"Thing"), nullptr);
        EXPECT_EQ(TargetOf(Find(L"Thing")), nullptr);
        EXPECT_TRUE(OnListOfNodesToDelete(helper));
    }
}

INSTANTIATE_TEST_SUITE_P(Aimed, TargetNodes, ::testing::ValuesIn(kTargetCases),
                         [](const ::testing::TestParamInfo<TargetCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
