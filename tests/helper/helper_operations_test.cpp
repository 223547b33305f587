// The operations of one reference built on load and unload: reload, dismiss, merge, reset,
// save-as and overwrite, the node list, the release of records without overrides, and the
// deletion of a helper's node.

#include <gtest/gtest.h>

#include "broken_record.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/codes.h"
#include "core/errors.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "helper/bracket.h"
#include "helper/loadreference.h"
#include "helper/unloadreference.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "resources/resource.h"
#include "sdk/filefaults.h"
#include "sdk/iparamb2.h"
#include "sdk/notify.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"

namespace {

using reftest::ReferenceTest;

std::string Bytes(const WStr& path) {
    std::ifstream in(std::filesystem::path(path.str()), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HelperOperations : public ReferenceTest {
protected:
    TorvanesHelper* LoadBoxes(const wchar_t* name = L"Ref") {
        file = WriteFile(L"boxes.max", [&] {
            Dummy(L"Box")->SetMtl(Material(L"Wood"));
            Dummy(L"Other");
        });
        TorvanesHelper* helper = AddHelper(file, name);
        EXPECT_EQ(LoadReference(helper), 1);
        return helper;
    }
    WStr file;
};

TEST_F(HelperOperations, ReloadMergesAgainAndSaysSo) {
    TorvanesHelper* helper = LoadBoxes();
    const std::uint64_t before = Find(L"Box")->HostSerial();
    ClearNotifications();
    EXPECT_EQ(helper->Reload(), 1);
    EXPECT_EQ(helper->IsLoaded(), 1);
    ASSERT_EQ(CountNodes(L"Box"), 1);
    EXPECT_NE(Find(L"Box")->HostSerial(), before) << "a new merge";
    for (int code : {UnloadBeginNotification, UnloadEndNotification, LoadBeginNotification,
                     LoadEndNotification})
        EXPECT_EQ(Broadcasts(code), 1) << code;
    const auto prompts = host::test::UiRequests(host::ui::RequestKind::TempPrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"Reload Successful");
    EXPECT_EQ(prompts[0].style, 2000u);
}

TEST_F(HelperOperations, ReloadOfAnInactiveReferenceOnlyUnloadsIt) {
    TorvanesHelper* helper = LoadBoxes();
    SetHelperParam(helper, kHelperActive, 0);
    EXPECT_EQ(helper->Reload(), 0);
    EXPECT_EQ(helper->IsLoaded(), 0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_TRUE(host::test::UiRequests(host::ui::RequestKind::TempPrompt).empty());
}

TEST_F(HelperOperations, ReloadKeepsTheRecordsThatHoldOverrides) {
    TorvanesHelper* helper = LoadBoxes();
    RefNode* box = GetRefNodeOf(Find(L"Box"));
    const std::uint64_t other = GetRefNodeOf(Find(L"Other"))->HostSerial();
    box->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    ASSERT_EQ(helper->Reload(), 1);
    EXPECT_EQ(GetRefNodeOf(Find(L"Box")), box);
    EXPECT_EQ(box->GetTarget(), Find(L"Box"));
    EXPECT_TRUE(box->TestOverrideFlags(OvrWireColor));
    ASSERT_NE(GetRefNodeOf(Find(L"Other")), nullptr);
    EXPECT_NE(GetRefNodeOf(Find(L"Other"))->HostSerial(), other)
        << "a record without overrides is made anew";
}

TEST_F(HelperOperations, UnloadAndDismissAnswerOne) {
    TorvanesHelper* helper = LoadBoxes();
    EXPECT_EQ(helper->Unload(), 1);
    EXPECT_EQ(helper->IsLoaded(), 0);
    EXPECT_EQ(helper->Dismiss(), 1);
}

TEST_F(HelperOperations, DismissDropsContentRecordsAndDeletedNamesButKeepsTheHelper) {
    TorvanesHelper* helper = LoadBoxes();
    GetRefNodeOf(Find(L"Box"))->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    auto* name = new WStr(L"Deleted");
    helper->EditNodesToDelete().Append(1, &name);
    ClearNotifications();
    EXPECT_EQ(helper->Dismiss(), 1);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(CountNodes(L"Other"), 0);
    EXPECT_EQ(helper->NumRefNodes(), 0);
    EXPECT_EQ(helper->NumRefMaterials(), 0);
    EXPECT_EQ(helper->GetNodesToDelete().Count(), 0);
    EXPECT_EQ(helper->EditRefLayers().Count(), 0);
    EXPECT_EQ(helper->EditRenamedLayers().Count(), 0);
    EXPECT_EQ(helper->NumRefs(), 2);
    EXPECT_EQ(CountNodes(L"Ref"), 1) << "the helper stays";
    EXPECT_EQ(helper->IsLoaded(), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(Broadcasts(UnloadEndNotification), 1);
}

TEST_F(HelperOperations, AFailedDismissIsReportedWithoutAStepAndEndsItsBracket) {
    TorvanesHelper* helper = LoadBoxes();
    helpertest::AddBrokenRecord(helper, Dummy(L"Broken"), Dummy(L"Spare"))->failNodeTable = true;
    AnswerErrorDialog();
    EXPECT_EQ(helper->Dismiss(), 1);
    const std::wstring text = GetErrorDialogText().str();
    EXPECT_EQ(text.rfind(L"Error Dismissing Reference\r\nName: Ref\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find(L"LastOperation"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"\r\n\r\nbroken record"), std::wstring::npos) << text;
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(GetOperationOpenFlag(), 0);
}

TEST_F(HelperOperations, MergeMakesTheContentLocalAndTheHelperGoes) {
    TorvanesHelper* helper = LoadBoxes();
    INode* box = Find(L"Box");
    Mtl* wood = box->GetMtl();
    EXPECT_EQ(helper->Merge(), 1);
    EXPECT_EQ(CountNodes(L"Ref"), 0);
    ASSERT_EQ(Find(L"Box"), box);
    EXPECT_EQ(GetRefBaseOf(box), nullptr) << "no record tracks it";
    EXPECT_EQ(GetRefBaseOf(wood), nullptr);
    EXPECT_EQ(box->GetMtl(), wood);
    EXPECT_GE(host::GetSceneMtls()->FindMtl(wood), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(HelperOperations, ResetDropsTheOverridesAndLoadsAgain) {
    TorvanesHelper* helper = LoadBoxes();
    RefNode* box = GetRefNodeOf(Find(L"Box"));
    box->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    auto* name = new WStr(L"Other");
    helper->EditNodesToDelete().Append(1, &name);
    EXPECT_EQ(helper->Reset(), 1);
    EXPECT_EQ(helper->IsLoaded(), 1);
    RefNode* fresh = GetRefNodeOf(Find(L"Box"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->HasOverrides());
    EXPECT_EQ(CountNodes(L"Other"), 1) << "the deleted node comes back";
    EXPECT_EQ(helper->NumRefNodes(), 2);
}

TEST_F(HelperOperations, SaveAsWritesTheContentWithoutThePrefixAndPutsItBack) {
    TorvanesHelper* helper = LoadBoxes();
    SetHelperParam(helper, kHelperUseNamePrefix, 1);
    struct Seen {
        TorvanesHelper* helper;
        int prefix = -1;
        int state = -1;
    } seen{helper};
    NOTIFYPROC spy = [](void* param, NotifyInfo*) {
        auto* s = static_cast<Seen*>(param);
        s->prefix = s->helper->GetIntParam(kHelperUseNamePrefix);
        s->state = GetOperationState();
    };
    RegisterNotification(spy, &seen, NOTIFY_FILE_PRE_SAVE);
    const WStr target = PathOf(L"saved.max");
    EXPECT_EQ(helper->SaveAs(target), 1);
    UnRegisterNotification(spy, &seen, NOTIFY_FILE_PRE_SAVE);
    EXPECT_EQ(seen.prefix, 0) << "written without the prefix";
    EXPECT_EQ(seen.state, OpSaveAs) << "the save handlers stay out of the way";
    EXPECT_EQ(helper->GetIntParam(kHelperUseNamePrefix), 1);
    EXPECT_EQ(GetOperationState(), OpIdle);

    // The file holds the reference's nodes and nothing else.
    host::test::ResetSceneForTest();
    ASSERT_TRUE(host::MergeSceneFile(target));
    EXPECT_EQ(CountNodes(L"Ref"), 0);
    EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 2);
    std::filesystem::remove(std::filesystem::path(target.str()));
}

TEST_F(HelperOperations, AFailedSaveAsPutsThePrefixBackAndIsReported) {
    TorvanesHelper* helper = LoadBoxes();
    SetHelperParam(helper, kHelperUseNamePrefix, 1);
    for (auto kind :
         {host::test::FaultKind::HostException, host::test::FaultKind::OtherException}) {
        host::test::InjectFileFault(host::test::FileOperation::SaveNodes, kind);
        AnswerErrorDialog();
        EXPECT_EQ(helper->SaveAs(PathOf(L"failed.max")), 0);
        EXPECT_EQ(helper->GetIntParam(kHelperUseNamePrefix), 1);
        EXPECT_NE(Find(L"Ref_Box"), nullptr) << "the items carry the prefix again";
        EXPECT_NE(Find(L"Ref_Other"), nullptr);
        EXPECT_EQ(GetOperationState(), OpIdle);
        const std::wstring text = GetErrorDialogText().str();
        EXPECT_EQ(text.rfind(kind == host::test::FaultKind::HostException
                                 ? L"Error Saving Reference"
                                 : L"Unknown Error Saving Reference",
                             0),
                  0u)
            << text;
    }
}

TEST_F(HelperOperations, AnUnloadedReferenceWritesNothing) {
    TorvanesHelper* helper = LoadBoxes();
    AimAt(Find(L"Box"), L"Camera");
    GetRefNodeOf(Find(L"Box"))->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
    helper->Unload();
    ASSERT_EQ(CountNodes(L"Box"), 1) << "a placeholder stays";
    const std::string before = Bytes(file);
    EXPECT_EQ(helper->Overwrite(), 0);
    EXPECT_EQ(Bytes(file), before) << "the source file is untouched";
    const WStr target = PathOf(L"unloaded.max");
    EXPECT_EQ(helper->SaveAs(target), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(target.str())));
}

TEST_F(HelperOperations, OverwriteWritesTheCurrentContentOverTheFileInUse) {
    TorvanesHelper* helper = LoadBoxes();
    Dummy(L"Ignored");
    Find(L"Other")->SetName(L"Renamed");
    EXPECT_EQ(helper->Overwrite(), 1);
    host::test::ResetSceneForTest();
    ASSERT_TRUE(host::MergeSceneFile(file));
    EXPECT_EQ(CountNodes(L"Renamed"), 1);
    EXPECT_EQ(CountNodes(L"Ignored"), 0);
}

TEST_F(HelperOperations, TheNodeListSkipsRecordsWithoutANode) {
    TorvanesHelper* helper = LoadBoxes();
    helper->MarkRefNodeDeleted(GetRefNodeOf(Find(L"Box")));
    ASSERT_EQ(helper->NumRefNodes(), 2);
    const Tab<INode*> nodes = helper->GetNodes();
    ASSERT_EQ(nodes.Count(), 1);
    EXPECT_EQ(nodes[0], Find(L"Other"));
}

TEST_F(HelperOperations, RecordsWithoutOverridesAreReleased) {
    TorvanesHelper* helper = LoadBoxes();
    RefNode* box = GetRefNodeOf(Find(L"Box"));
    box->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    RefMaterial* wood = helper->GetRefMaterial(0);
    wood->SetOverrideWordFlags(OvrMtlName, TRUE, FALSE);
    helper->MarkRefNodeDeleted(GetRefNodeOf(Find(L"Other")));
    helper->ReleaseUnusedRefNodes();
    helper->ReleaseUnusedRefMaterials();
    ASSERT_EQ(helper->NumRefNodes(), 1);
    EXPECT_EQ(helper->GetRefNode(0), box);
    ASSERT_EQ(helper->NumRefMaterials(), 1);
    EXPECT_EQ(helper->GetRefMaterial(0), wood);
    EXPECT_EQ(helper->NumRefs(), 4);
    EXPECT_EQ(helper->GetReference(2), box);
    EXPECT_EQ(helper->GetReference(3), wood);

    wood->SetOverrideWordFlags(OvrMtlName, FALSE, FALSE);
    helper->ReleaseUnusedRefMaterials();
    EXPECT_EQ(helper->NumRefMaterials(), 0);
    EXPECT_EQ(helper->NumRefs(), 3);
}

TEST_F(HelperOperations, CollectingAdvancesTheStamp) {
    TorvanesHelper* helper = LoadBoxes();
    const int stamp = helper->GetCollectStamp();
    helper->CollectRecords();
    EXPECT_EQ(helper->GetCollectStamp(), stamp + 1);
    EXPECT_EQ(GetRefNodeOf(Find(L"Box"))->IsNodeLoaded(), 0);
    helper->RestoreRecordStates();
}

TEST_F(HelperOperations, DeletingAHelpersNodeDismissesItsReference) {
    RegisterNotification(&DismissDeletedHelper, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
    const int oneShots = host::test::RegisteredNotificationCount(NOTIFY_SCENE_POST_DELETED_NODE);
    LoadBoxes();
    ip->DeleteNode(Find(L"Ref"));
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(CountNodes(L"Other"), 0);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SCENE_POST_DELETED_NODE), oneShots)
        << "the refresh after the deletion ran once and went";

    // While the script interface removes helpers in bulk, nothing is scheduled.
    LoadBoxes(L"Second");
    SetBulkRemoving(1);
    ip->DeleteNode(Find(L"Second"));
    SetBulkRemoving(0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(host::test::RegisteredNotificationCount(NOTIFY_SCENE_POST_DELETED_NODE), oneShots);
    UnRegisterNotification(&DismissDeletedHelper, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
}

} // namespace
