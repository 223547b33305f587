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
#include "resources/resource.h"
#include "scenework_fixture.h"
#include "sdk/control.h"
#include "sdk/filefaults.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/object.h"
#include "sdk/objectproperties.h"
#include "sdk/uirecorder.h"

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

TEST_F(ReloadFlowsTest, UndoneEditsComeBackAfterAReload) {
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

TEST_F(ReloadFlowsTest, ARenderSwapsProxiesInOneBracketUnlessOnARenderServer) {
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

TEST_F(ReloadFlowsTest, ANodeThatLocalItemsUseIsWrittenAsAPlaceholder) {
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
    // The load on open fails in its merge: the error is reported and the file's state stays.
    host::test::InjectFileFault(host::test::FileOperation::Merge);
    host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR,
                                  {{host::ui::DialogAction::Type::Command, IDC_OK}});
    ASSERT_TRUE(ip->LoadFromFile(PathOf(L"shot.tvh").c_str()));
    host::test::ClearFileFaults();
    std::vector<std::wstring> errors;
    for (const host::ui::Request& r : host::test::UiRequests(host::ui::RequestKind::Dialog))
        if (r.templateId == static_cast<int>(IDD_REFERENCE_ERROR))
            errors.push_back(r.controls.count(IDC_TEXT) ? r.controls.at(IDC_TEXT).text : L"");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], L"Error Loading Reference\r\nMerged Nodes: 0\r\nName: Ref\r\n"
                         L"RefNodes: 1, RefMaterials: 0, RefLayers: 0\r\n"
                         L"NodesToDelete: 0, RenamedLayers: 0\r\nLastOperation: Cleaned\r\n\r\n"
                         L"Error Merging File\r\nLastOperation: Scene Mtls\r\n\r\n"
                         L"Injected merge failure");
    INode* written = ip->GetINodeByName(L"Box");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetTMController()->ClassID(), EmptyController::kClassID);
    EXPECT_EQ(written->GetObjectRef()->ClassID(), EmptyBaseObject::kClassID);
    EXPECT_EQ(written->GetMtl(), nullptr);
}

} // namespace
