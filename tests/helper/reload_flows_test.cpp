// Flows through a real load and reload of a referenced file: undone edits after a reload, the
// proxy swap at render start and end, and the placeholders a save writes for nodes that local
// items depend on.

#include <gtest/gtest.h>

#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/RefHolder.h"
#include "core/codes.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "records/RefNode.h"
#include "scenework_fixture.h"
#include "sdk/control.h"
#include "sdk/filefaults.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/object.h"
#include "sdk/objectproperties.h"

namespace {

using scenetest::SceneWorkTest;

class ReloadFlowsTest : public SceneWorkTest {
protected:
    // A referenced file holding one dummy "Box" with that wire colour; the helper loads it.
    TorvanesHelper* LoadStreet(DWORD wire = 0x00000011) {
        INode* box = Dummy(L"Box");
        box->SetWireColor(wire);
        const std::wstring file = PathOf(L"street.tvh");
        EXPECT_TRUE(ip->SaveToFile(file.c_str()));
        ip->ResetScene(TRUE);
        TorvanesHelper* helper = NewHelper(L"Ref");
        helper->SetAccessorEnabled(0);
        helper->GetParamBlock(0)->SetValue(kHelperFileName, 0, file.c_str());
        helper->SetAccessorEnabled(1);
        EXPECT_EQ(LoadReference(helper), 1);
        return helper;
    }
    template <class F> void Edit(F edit) {
        theHold.Begin();
        edit();
        theHold.Accept(L"Edit");
    }
};

// Needs the load and reload of a reference and the appliers of the node records.
TEST_F(ReloadFlowsTest, DISABLED_UndoneEditsComeBackAfterAReload) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "on top of an earlier override" : "first override");
        TorvanesHelper* helper = LoadStreet();
        INode* box = ip->GetINodeByName(L"Box");
        ASSERT_NE(box, nullptr);
        if (earlier) Edit([&] { box->SetWireColor(0x00000022); });
        const DWORD before = box->GetWireColor();
        Edit([&] { box->SetWireColor(0x00000033); });
        ASSERT_TRUE(host::Undo());
        ASSERT_EQ(helper->Reload(), 1);
        box = ip->GetINodeByName(L"Box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetWireColor(), before);

        INodeTab nodes;
        nodes.AppendNode(box);
        if (earlier) host::ui::SetObjectProperties(nodes, [](INode* n) { n->XRayMtl(TRUE); });
        const BOOL seeThrough = box->HasXRayMtl();
        host::ui::SetObjectProperties(nodes, [](INode* n) { n->BoxMode(TRUE); });
        ASSERT_TRUE(host::Undo());
        ASSERT_EQ(helper->Reload(), 1);
        box = ip->GetINodeByName(L"Box");
        EXPECT_FALSE(box->GetBoxMode());
        EXPECT_EQ(box->HasXRayMtl(), seeThrough);
        AllHelpers().ZeroCount();
        ip->ResetScene(TRUE);
    }
}

// Needs the load and reload of a reference and the helper's proxy choice.
TEST_F(ReloadFlowsTest, DISABLED_ARenderSwapsProxiesInOneBracketUnlessOnARenderServer) {
    TorvanesHelper* helper = LoadStreet();
    helper->GetParamBlock(0)->SetValue(kHelperUseProxyInRender, 0, 1);
    ASSERT_TRUE(helper->NeedsProxySwap());
    host::test::ClearNotificationLog();
    host::test::Render();
    int begins = 0;
    int loads = 0;
    for (int code : host::test::NotificationLog()) {
        begins += code == OperationBeginNotification;
        loads += code == LoadEndNotification;
    }
    EXPECT_EQ(begins, 2) << "one bracket at the start and one at the end";
    EXPECT_EQ(loads, 2);

    ip->SetNetworkRenderServer(TRUE);
    host::test::ClearNotificationLog();
    host::test::Render();
    for (int code : host::test::NotificationLog())
        EXPECT_NE(code, OperationBeginNotification);
    ip->SetNetworkRenderServer(FALSE);
}

// Needs the collect of the node records and the placeholders of an unload.
TEST_F(ReloadFlowsTest, DISABLED_ANodeThatLocalItemsUseIsWrittenAsAPlaceholder) {
    LoadStreet();
    INode* box = ip->GetINodeByName(L"Box");
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, box);
    ip->CreateObjectNode(holder, L"User");
    Control* controller = box->GetTMController();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(box->GetTMController(), controller);
    EXPECT_TRUE(GetRefNodeOf(box)->HasLocalDependents());

    AllHelpers().ZeroCount();
    ip->ResetScene(TRUE);
    host::test::InjectFileFault(host::test::FileOperation::Merge); // no reload on open
    ASSERT_TRUE(ip->LoadFromFile(PathOf(L"shot.tvh").c_str()));
    host::test::ClearFileFaults();
    INode* written = ip->GetINodeByName(L"Box");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetTMController()->ClassID(), EmptyController::kClassID);
    EXPECT_EQ(written->GetObjectRef()->ClassID(), EmptyBaseObject::kClassID);
    EXPECT_EQ(written->GetMtl(), nullptr);
}

} // namespace
