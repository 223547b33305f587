// Unloading a reference: the merged content leaves the scene, the records stay; local children
// stay where the user put them; nodes that local items depend on keep their place with
// placeholders, or are re-created when their controller cannot be replaced; the classes that
// keep their objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "broken_record.h"

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/codes.h"
#include "core/errors.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/loadreference.h"
#include "helper/unloadreference.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/pfobject.h"
#include "sdk/scenehost.h"
#include "sdk/trackedclasses.h"
#include "sdk/uirecorder.h"

namespace {

using reftest::ReferenceTest;

class UnloadReferenceTest : public ReferenceTest {
protected:
    // Loads a file with "Box" (material "Wood", moved away from the origin) and "Other".
    TorvanesHelper* LoadBoxes() {
        const WStr file = WriteFile(L"boxes.max", [&] {
            INode* box = Dummy(L"Box");
            box->SetMtl(Material(L"Wood"));
            Matrix3 tm;
            tm.SetTrans(Point3(10.0f, 20.0f, 30.0f));
            box->SetNodeTM(0, tm);
            Dummy(L"Other");
        });
        TorvanesHelper* helper = AddHelper(file);
        EXPECT_EQ(LoadReference(helper), 1);
        return helper;
    }
    static INode* AimOf(INode* local) {
        return static_cast<INode*>(local->GetTMController()->GetReference(0));
    }
};

TEST_F(UnloadReferenceTest, TheContentLeavesAndTheRecordsStay) {
    TorvanesHelper* helper = LoadBoxes();
    RefNode* box = GetRefNodeOf(Find(L"Box"));
    ClearNotifications();
    UnloadReference(helper);
    EXPECT_EQ(helper->IsLoaded(), 0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(CountNodes(L"Other"), 0);
    ASSERT_EQ(helper->NumRefNodes(), 2);
    EXPECT_EQ(helper->GetRefNode(0), box);
    EXPECT_EQ(box->IsNodeLoaded(), 0);
    EXPECT_EQ(box->GetTarget(), nullptr);
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(UnloadEndNotification), 1);
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(host::test::CurrentCursor(), L"arrow");

    // Unloading again still collects and tells listeners.
    ClearNotifications();
    UnloadReference(helper);
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(UnloadEndNotification), 1);
}

// A node record of the helper's own node (which no record makes any more, but a shot may hold)
// does not make the unload delete the helper: that would dismiss the reference, whose dismissal
// unloads again.
TEST_F(UnloadReferenceTest, TheHelpersOwnNodeIsNeverDeleted) {
    TorvanesHelper* helper = LoadBoxes();
    INode* own = Find(L"Ref");
    ASSERT_NE(own, nullptr);
    helper->AddRefNode(own);
    UnloadReference(helper);
    EXPECT_EQ(Find(L"Ref"), own);
    EXPECT_EQ(own->GetObjectRef(), helper);
    EXPECT_EQ(helper->IsLoaded(), 0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1);
}

TEST_F(UnloadReferenceTest, AFailureIsReportedWithItsStepAndLeavesTheContent) {
    TorvanesHelper* helper = LoadBoxes();
    helpertest::BrokenRecord* broken =
        helpertest::AddBrokenRecord(helper, Dummy(L"Broken"), Dummy(L"Spare"));
    broken->failCollect = true;
    ClearNotifications();
    AnswerErrorDialog();
    UnloadReference(helper);
    const std::wstring text = GetErrorDialogText().str();
    EXPECT_EQ(text.rfind(L"Error Unloading Reference\r\nName: Ref\r\n", 0), 0u) << text;
    EXPECT_NE(text.find(L"\r\nLastOperation: Hold Checked\r\n\r\nbroken record"),
              std::wstring::npos)
        << text;
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(UnloadEndNotification), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(GetOperationOpenFlag(), 0) << "the bracket this unload began is ended";
    EXPECT_FALSE(theHold.Holding());
    EXPECT_EQ(CountNodes(L"Box"), 1) << "nothing was deleted";
    EXPECT_EQ(helper->IsLoaded(), 1);

    // Once the record works again the reference reloads as usual.
    broken->failCollect = false;
    EXPECT_EQ(helper->Reload(), 1);
    EXPECT_EQ(CountNodes(L"Box"), 1);
}

TEST_F(UnloadReferenceTest, InsideAnOpenHoldTheUnloadIsOneNestedStep) {
    TorvanesHelper* helper = LoadBoxes();
    theHold.Begin();
    UnloadReference(helper);
    EXPECT_TRUE(theHold.Holding()) << "the caller's step is still open";
    theHold.Accept(L"Outer");
    EXPECT_FALSE(host::Undo()) << "an unload cannot be undone";
    EXPECT_EQ(CountNodes(L"Box"), 0);
}

// Notes each node about to be deleted with whether the undo system was suspended then.
void NoteSuspension(void* param, NotifyInfo* info) {
    auto* node = static_cast<INode*>(info->callParam);
    static_cast<std::vector<std::wstring>*>(param)->push_back(
        std::wstring(node->GetName()) + (theHold.IsSuspended() ? L" suspended" : L""));
}

TEST_F(UnloadReferenceTest, AnUndoSystemTheCallerSuspendedWorksDuringTheUnloadAndIsSuspendedAgain) {
    TorvanesHelper* helper = LoadBoxes();
    std::vector<std::wstring> deleted;
    RegisterNotification(&NoteSuspension, &deleted, NOTIFY_SCENE_PRE_DELETED_NODE);
    theHold.Suspend();
    UnloadReference(helper);
    EXPECT_TRUE(theHold.IsSuspended());
    theHold.Resume();
    UnRegisterNotification(&NoteSuspension, &deleted, NOTIFY_SCENE_PRE_DELETED_NODE);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), L"Box"), deleted.end());
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), L"Other"), deleted.end());
}

TEST_F(UnloadReferenceTest, ALocalChildStaysInTheScene) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    INode* child = Dummy(L"LocalChild", box);
    RefNode* record = GetRefNodeOf(box);
    // What the collect of a linked local child records.
    record->SetOverrideFlags(OvrChildren, TRUE, FALSE);
    INode* none = nullptr;
    record->Children.Append(1, &none);
    record->ReplaceReference(record->FirstOwnRef() + 2, child);

    UnloadReference(helper);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    ASSERT_EQ(CountNodes(L"LocalChild"), 1);
    EXPECT_TRUE(child->GetParentNode()->IsRootNode());
    EXPECT_EQ(child->GetNodeTM(0).GetTrans(), Point3(10.0f, 20.0f, 30.0f))
        << "where it stood below the box";
}

TEST_F(UnloadReferenceTest, ALocalChildMovedWhileTheNodeIsAwayIsLinkedBackWhereItStands) {
    TorvanesHelper* helper = LoadBoxes();
    INode* child = Dummy(L"LocalChild", Find(L"Box"));
    RefNode* record = GetRefNodeOf(Find(L"Box"));
    record->SetOverrideFlags(OvrChildren, TRUE, FALSE);
    INode* none = nullptr;
    record->Children.Append(1, &none);
    record->ReplaceReference(record->FirstOwnRef() + 2, child);

    UnloadReference(helper);
    Matrix3 moved;
    moved.SetTrans(Point3(15.0f, 20.0f, 30.0f));
    child->SetNodeTM(0, moved);
    ASSERT_EQ(LoadReference(helper), 1);
    EXPECT_EQ(child->GetParentNode(), Find(L"Box"));
    EXPECT_EQ(child->GetNodeTM(0).GetTrans(), Point3(15.0f, 20.0f, 30.0f));
    EXPECT_EQ(record->HeldAtWorldPlace, 0) << "nothing waits any more";
}

TEST_F(UnloadReferenceTest, AChildLinkedWithoutTheLinkNotificationIsRecordedAndComesBack) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    // A copy of a child is linked at creation, without the link notification.
    INodeTab sources;
    sources.AppendNode(Dummy(L"Own", box));
    INodeTab copies;
    Point3 offset(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(ip->CloneNodes(sources, offset, false, NODE_COPY, nullptr, &copies));
    INode* copy = copies[0];
    copy->SetName(L"Copied");
    ASSERT_EQ(copy->GetParentNode(), box);
    RefNode* record = GetRefNodeOf(box);

    UnloadReference(helper);
    EXPECT_TRUE(record->TestOverrideFlags(OvrChildren));
    bool listed = false;
    for (int i = 0; i < record->Children.Count(); ++i)
        listed = listed || record->Children[i] == copy;
    EXPECT_TRUE(listed) << "the copy is among the recorded children";
    ASSERT_EQ(CountNodes(L"Copied"), 1);
    EXPECT_TRUE(copy->GetParentNode()->IsRootNode());

    ASSERT_EQ(LoadReference(helper), 1);
    EXPECT_EQ(copy->GetParentNode(), Find(L"Box")) << "back under the reloaded node";
}

TEST_F(UnloadReferenceTest, GroupChangesWaitingForTheIdlePointAreRecorded) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    INode* head = Dummy(L"LocalGroup");
    head->SetGroupHead(TRUE);
    head->AttachChild(box, TRUE);
    box->SetGroupMember(TRUE);
    RefNode* record = GetRefNodeOf(box);
    ASSERT_FALSE(record->TestOverrideFlags(OvrGrouping));
    UnloadReference(helper);
    EXPECT_TRUE(record->TestOverrideFlags(OvrGrouping));
    EXPECT_EQ(record->GroupFlags & 0x1, 0x1) << "recorded as a group member";
}

TEST_F(UnloadReferenceTest, NodesWithLocalDependentsKeepTheirPlaceWithPlaceholders) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    INode* camera = AimAt(box, L"Camera");
    RefNode* record = GetRefNodeOf(box);
    record->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
    box->SetTrajectoryON(TRUE);
    ip->SelectNode(box);
    const Matrix3 tm = box->GetNodeTM(0);

    UnloadReference(helper);
    ASSERT_EQ(Find(L"Box"), box) << "the node keeps its place";
    auto* controller = dynamic_cast<EmptyController*>(box->GetTMController());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->StoredTM().GetTrans(), tm.GetTrans());
    EXPECT_EQ(box->GetObjectRef()->ClassID(), EmptyBaseObject::kClassID);
    EXPECT_EQ(box->GetMtl(), nullptr);
    EXPECT_FALSE(box->Selected());
    EXPECT_FALSE(box->GetTrajectoryON());
    EXPECT_EQ(record->IsNodeLoaded(), 0);
    EXPECT_EQ(AimOf(camera), box);
    EXPECT_EQ(CountNodes(L"Other"), 0);
}

TEST_F(UnloadReferenceTest, ANodeWhoseControllerCannotBeReplacedIsMadeAgain) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    auto* rig = static_cast<Control*>(static_cast<Animatable*>(
        ip->CreateInstance(SCLASS_CTRL_MATRIX3, Class_ID(0x2de70807, 0x3973713a))));
    ASSERT_TRUE(host::test::SetReplaceableAnswer(rig, FALSE));
    box->SetTMController(rig);
    Matrix3 tm;
    tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    box->SetNodeTM(0, tm);
    INode* camera = AimAt(box, L"Camera");
    GetRefNodeOf(box)->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);

    UnloadReference(helper);
    ASSERT_EQ(CountNodes(L"Box"), 1);
    INode* again = Find(L"Box");
    EXPECT_EQ(AimOf(camera), again) << "the local item follows the new node";
    auto* controller = dynamic_cast<EmptyController*>(again->GetTMController());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->StoredTM().GetTrans(), tm.GetTrans());
    EXPECT_EQ(again->GetObjectRef()->ClassID(), EmptyBaseObject::kClassID);
}

TEST_F(UnloadReferenceTest, ANodeThatWouldKeepItsPlaceButIsDeletedMeanwhileIsMadeAgain) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    const Matrix3 tm = box->GetNodeTM(0);
    INode* camera = AimAt(box, L"Camera");
    GetRefNodeOf(box)->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
    // Something that reacts to the deletion of "Other" deletes "Box" too.
    struct Chain {
        INode* trigger;
        INode* victim;
    } chain{Find(L"Other"), box};
    NOTIFYPROC deleteToo = [](void* param, NotifyInfo* info) {
        auto* c = static_cast<Chain*>(param);
        if (!c->victim || info->callParam != c->trigger) return;
        INode* victim = c->victim;
        c->victim = nullptr;
        GetCOREInterface()->DeleteNode(victim, FALSE, FALSE);
    };
    RegisterNotification(deleteToo, &chain, NOTIFY_SCENE_PRE_DELETED_NODE);
    UnloadReference(helper);
    UnRegisterNotification(deleteToo, &chain, NOTIFY_SCENE_PRE_DELETED_NODE);

    ASSERT_EQ(CountNodes(L"Box"), 1);
    INode* again = Find(L"Box");
    EXPECT_EQ(AimOf(camera), again) << "the local item follows the new node";
    auto* controller = dynamic_cast<EmptyController*>(again->GetTMController());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->StoredTM().GetTrans(), tm.GetTrans());
    EXPECT_EQ(again->GetObjectRef()->ClassID(), EmptyBaseObject::kClassID);
    EXPECT_EQ(CountNodes(L"Other"), 0);
}

TEST_F(UnloadReferenceTest, ANodeWhoseObjectSpaceModifiersWereReleasedStaysAsItIs) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    Object* obj = box->GetObjectRef();
    Control* controller = box->GetTMController();
    GetRefNodeOf(box)->SetOverrideFlags(OvrLocalDependents | OvrOSModsReleased, TRUE, FALSE);
    UnloadReference(helper);
    ASSERT_EQ(Find(L"Box"), box);
    EXPECT_EQ(box->GetObjectRef(), obj);
    EXPECT_EQ(box->GetTMController(), controller);
}

TEST_F(UnloadReferenceTest, TimingLinesWhenAskedFor) {
    TorvanesHelper* helper = LoadBoxes();
    SetPrintTimes(1);
    listener.clear();
    UnloadReference(helper);
    const std::size_t collect = listener.find(L"\nQZ Collect Time: ");
    ASSERT_NE(collect, std::wstring::npos) << listener;
    const std::size_t deletion = listener.find(L"\nQZ Delete Time: ", collect);
    ASSERT_NE(deletion, std::wstring::npos) << listener;
    EXPECT_NE(listener.find(L"\nQZ Total Unloading Time: ", deletion), std::wstring::npos);
}

TEST_F(UnloadReferenceTest, ParticleFlowObjectsKeepTheirObjects) {
    struct Case {
        const char* what;
        SClass_ID superClass;
        Class_ID cls;
        BOOL expected;
    } cases[] = {
        {"a dummy", SCLASS_HELPER, Class_ID(0x876234, 0), TRUE},
        {"a source", SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, FALSE},
        {"an engine", SCLASS_HELPER, PF_ENGINE_CLASS_ID, FALSE},
        {"an operator", SCLASS_HELPER, PF_OPERATOR_CLASS_ID, FALSE},
        {"a test", SCLASS_HELPER, PF_TEST_CLASS_ID, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* obj =
            static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(c.superClass, c.cls)));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(CanTakePlaceholder(ip->CreateObjectNode(obj, L"Node")), c.expected);
    }
    EXPECT_TRUE(CanTakePlaceholder(ip->CreateObjectNode(nullptr, L"Empty")));
}

} // namespace
