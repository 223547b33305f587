// The standard cameras through GenCamera's numbered slots (one table of slots and script names),
// what a setting change sends, undo, copies and saving; the target object; the viewports' views,
// kept with the scene and left by a deleted node.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/files/scenefiles.h"
#include "sdk/classdesc.h"
#include "sdk/gencamera.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/mousecreate.h"
#include "sdk/object.h"
#include "sdk/viewports.h"
#include "support/message_listener.h"

namespace {

using filetest::SceneFileTest;

GenCamera* MakeCamera(const Class_ID& id) {
    return dynamic_cast<GenCamera*>(
        static_cast<Animatable*>(host::CreateInstance(SCLASS_CAMERA, id)));
}

using Heard = testsupport::MessageListener;

class CameraTest : public SceneFileTest {
protected:
    void TearDown() override {
        host::ClearUndoBuffer();
        SceneFileTest::TearDown();
    }
};

TEST_F(CameraTest, TheSlotTableNamesSixDistinctBitsAndScriptNames) {
    std::set<int> bits;
    std::set<std::wstring> names;
    for (const GenCameraSlot& s : kGenCameraSlots) {
        bits.insert(s.bit);
        names.insert(s.scriptName);
    }
    EXPECT_EQ(bits, (std::set<int>{0x01, 0x02, 0x04, 0x08, 0x10, 0x20}));
    EXPECT_EQ(names.size(), 6u);
}

TEST_F(CameraTest, EverySlotIsSetUndoneAndTellsPartThree) {
    for (const Class_ID& id : {FREE_CAMERA_CLASS_ID, TARGET_CAMERA_CLASS_ID}) {
        GenCamera* camera = MakeCamera(id);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(AsGenCamera(camera), camera);
        ASSERT_NE(camera->GetParamBlock(0), nullptr) << "the field of view's block";
        Heard heard(camera);
        for (const GenCameraSlot& s : kGenCameraSlots) {
            SCOPED_TRACE(s.bit);
            EXPECT_EQ(camera->GetCameraSetting(s.bit), 0);
            heard.Clear();
            theHold.Begin();
            camera->SetCameraSetting(s.bit, 1, 1);
            theHold.Accept(L"setting");
            EXPECT_EQ(camera->GetCameraSetting(s.bit), 1);
            EXPECT_EQ(heard.PartsOf(REFMSG_CHANGE), (std::vector<PartID>{PART_CAMERA_SETTINGS}));
            camera->SetCameraSetting(s.bit, 1);
            EXPECT_EQ(heard.PartsOf(REFMSG_CHANGE).size(), 1u) << "the same value sends nothing";
            ASSERT_TRUE(host::Undo());
            EXPECT_EQ(camera->GetCameraSetting(s.bit), 0);
            EXPECT_EQ(heard.PartsOf(REFMSG_CHANGE).size(), 2u) << "undo tells again";
            ASSERT_TRUE(host::Redo());
            EXPECT_EQ(camera->GetCameraSetting(s.bit), 1);
        }
        EXPECT_EQ(camera->GetCameraSetting(0x40), 0) << "no such slot";
        camera->SetCameraSetting(0x40, 1);
        EXPECT_EQ(camera->GetCameraSetting(0x40), 0);

        ReferenceTarget* copy = CloneRefHierarchy(camera);
        EXPECT_EQ(dynamic_cast<GenCamera*>(copy)->GetCameraSetting(0x10), 1);
        copy->MaybeAutoDelete();
        host::ClearUndoBuffer();
    }
}

TEST_F(CameraTest, ATargetCameraAndItsViewsComeBackFromAFile) {
    GenCamera* camera = MakeCamera(TARGET_CAMERA_CLASS_ID);
    camera->SetCameraSetting(0x02, 1);
    camera->SetCameraSetting(0x20, 1);
    INode* node = ip->CreateObjectNode(camera, L"Cam");
    INode* lamp = ip->CreateObjectNode(host::NewOmniLight(), L"Lamp");
    ip->getViewExp(1)->SetViewCamera(node);
    ip->getViewExp(2)->SetViewSpot(lamp);
    EXPECT_EQ(ip->getViewExp(4), nullptr);
    EXPECT_EQ(ip->getViewExp(-1), nullptr);

    const std::wstring file = PathOf(L"camera.max");
    ASSERT_TRUE(ip->SaveToFile(file.c_str()));
    ip->ResetScene(TRUE);
    for (int i = 0; i < host::kViewportCount; ++i) {
        EXPECT_EQ(ip->getViewExp(i)->GetViewCamera(), nullptr) << "a reset clears the views";
        EXPECT_EQ(ip->getViewExp(i)->GetViewSpot(), nullptr);
    }
    ASSERT_TRUE(ip->LoadFromFile(file.c_str()));
    INode* cam = ip->GetINodeByName(L"Cam");
    ASSERT_NE(cam, nullptr);
    auto* loaded = AsGenCamera(cam->GetObjectRef()->FindBaseObject());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCameraSetting(0x02), 1);
    EXPECT_EQ(loaded->GetCameraSetting(0x20), 1);
    EXPECT_EQ(loaded->GetCameraSetting(0x01), 0);
    EXPECT_EQ(ip->getViewExp(1)->GetViewCamera(), cam);
    EXPECT_EQ(ip->getViewExp(2)->GetViewSpot(), ip->GetINodeByName(L"Lamp"));
    EXPECT_EQ(ip->getViewExp(0)->GetViewCamera(), nullptr);

    // A merge leaves the views alone.
    ip->getViewExp(1)->SetViewCamera(nullptr);
    ASSERT_TRUE(ip->MergeFromFile(file.c_str(), TRUE));
    EXPECT_EQ(ip->getViewExp(1)->GetViewCamera(), nullptr);
}

TEST_F(CameraTest, AViewLooksThroughOneThingAndADeletedNodeLeavesIt) {
    INode* cam = ip->CreateObjectNode(host::NewFreeCamera(), L"Cam");
    INode* lamp = ip->CreateObjectNode(host::NewOmniLight(), L"Lamp");
    ViewExp* view = ip->getViewExp(0);
    view->SetViewCamera(cam);
    EXPECT_EQ(view->GetViewCamera(), cam);
    view->SetViewSpot(lamp);
    EXPECT_EQ(view->GetViewSpot(), lamp);
    EXPECT_EQ(view->GetViewCamera(), nullptr) << "the light view replaced the camera view";
    view->SetViewCamera(cam);
    EXPECT_EQ(view->GetViewSpot(), nullptr);
    ip->DeleteNode(cam, FALSE);
    EXPECT_EQ(view->GetViewCamera(), nullptr);

    EXPECT_TRUE(host::SetActiveViewport(2));
    EXPECT_EQ(host::GetActiveViewport(), 2);
    EXPECT_FALSE(host::SetActiveViewport(4));
    EXPECT_EQ(host::GetActiveViewport(), 2);
}

} // namespace
