// Saving scenes with references: what the host writes (the helpers, the records, the local
// scene and placeholders, never the referenced content), what the scene looks like while it
// writes, and that everything is back afterwards without the scene counting as changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "broken_record.h"
#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/RefHolder.h"
#include "core/errors.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "core/tempfolders.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "helper/notifications.h"
#include "helper/scenesave.h"
#include "maxscript/maxscript.h"
#include "records/RefNode.h"
#include "resources/resource.h"
#include "scenework_fixture.h"
#include "sdk/assetuser.h"
#include "sdk/control.h"
#include "sdk/filefaults.h"
#include "sdk/hosttools.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/sceneevents.h"
#include "sdk/uirecorder.h"

namespace {

using helpertest::AddBrokenRecord;
using helpertest::BrokenRecord;
using scenetest::SceneWorkTest;

// One node as the scene holds it: its parent, controller, object, material, world transform.
using NodeState = std::tuple<INode*, INode*, Control*, Object*, Mtl*, Matrix3>;

class SceneSaveTest : public SceneWorkTest {
protected:
    void SetUp() override {
        SceneWorkTest::SetUp();
        helper = NewHelper(L"Ref");
    }
    void TearDown() override {
        UnRegisterNotification(&Spy, this, NOTIFY_FILE_PRE_SAVE);
        host::test::ClearFileFaults();
        SetSaveTorvanesAsMerged(0);
        SetPrintTimes(0);
        SceneWorkTest::TearDown();
    }

    // Notes the scene as the host is about to write it (after the pre-save).
    static void Spy(void* param, NotifyInfo*) {
        auto* self = static_cast<SceneSaveTest*>(param);
        self->duringSave = self->DescribeHierarchy();
        self->stateDuringSave = GetOperationState();
        INode* root = self->ip->GetRootNode();
        self->entriesDuringSave.clear();
        for (int i = 0; i < root->GetXRefFileCount(); ++i)
            self->entriesDuringSave.push_back(root->GetXRefFile(i).GetFileName().str() + L" " +
                                              std::to_wstring(root->GetXRefFlags(i)));
        self->holderDuringSave = self->HolderNode();
        if (self->holderDuringSave) self->holderSerial = self->holderDuringSave->HostSerial();
        if (self->onSave) self->onSave();
    }
    // The holder node of the last save is gone.
    void ExpectHolderNodeGone() {
        if (holderDuringSave) {
            EXPECT_FALSE(host::IsLive(holderDuringSave, holderSerial));
        }
    }
    // The spy runs after the pre-save: it is registered after the scene-wide set.
    void WatchSave() {
        UnRegisterNotification(&Spy, this, NOTIFY_FILE_PRE_SAVE);
        RegisterNotification(&Spy, this, NOTIFY_FILE_PRE_SAVE);
    }
    // The holder node under the hidden tree, while the host writes.
    INode* HolderNode() {
        INode* root = ip->GetRootNode();
        for (int i = 0; i < root->GetXRefFileCount(); ++i) {
            INode* tree = root->GetXRefTree(i);
            for (int c = 0; c < tree->NumberOfChildren(); ++c)
                if (std::wstring(tree->GetChildNode(c)->GetName()) == L"QZHN")
                    return tree->GetChildNode(c);
        }
        return nullptr;
    }

    std::vector<NodeState> Snapshot() {
        std::vector<NodeState> out;
        std::function<void(INode*)> walk = [&](INode* node) {
            for (int i = 0; i < node->NumberOfChildren(); ++i) {
                INode* c = node->GetChildNode(i);
                out.emplace_back(c, node, c->GetTMController(), c->GetObjOrWSMRef(), c->GetMtl(),
                                 c->GetNodeTM(0));
                walk(c);
            }
        };
        walk(ip->GetRootNode());
        return out;
    }
    int HiddenEntries() {
        INode* root = ip->GetRootNode();
        int n = 0;
        for (int i = 0; i < root->GetXRefFileCount(); ++i)
            if (root->GetXRefFile(i).GetFileName() == L"QZTXR") ++n;
        return n;
    }
    // Saves, checks that the scene is as before and not changed, and answers what the file
    // holds when it is opened again.
    std::wstring SaveAndReopen(const wchar_t* name = L"shot.tvh") {
        const std::vector<NodeState> before = Snapshot();
        const std::wstring path = PathOf(name);
        EXPECT_TRUE(ip->SaveToFile(path.c_str()));
        EXPECT_EQ(Snapshot(), before) << "the scene is exactly as before";
        EXPECT_FALSE(ip->IsSceneSaveRequired());
        EXPECT_EQ(GetOperationState(), OpIdle);
        ExpectHolderNodeGone();
        EXPECT_EQ(HiddenEntries(), 0);
        AllHelpers().ZeroCount();
        EXPECT_TRUE(ip->LoadFromFile(path.c_str()));
        return DescribeHierarchy();
    }

    // A referenced node whose record is a BrokenRecord of the test's helper.
    BrokenRecord* Broken(const wchar_t* name) {
        const int state = GetOperationState();
        SetOperationState(OpLoad);
        BrokenRecord* record = AddBrokenRecord(helper, Dummy(name), Dummy(L"Spare"));
        SetOperationState(state);
        return record;
    }
    static void AnswerErrorDialog() {
        host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR,
                                      {{host::ui::DialogAction::Type::Command, IDC_OK}});
    }

    TorvanesHelper* helper = nullptr;
    std::wstring duringSave;
    int stateDuringSave = -1;
    std::vector<std::wstring> entriesDuringSave;
    INode* holderDuringSave = nullptr;
    std::uint64_t holderSerial = 0;
    std::function<void()> onSave;
};

TEST_F(SceneSaveTest, ASceneWithoutHelpersOnlyNotesTheFileName) {
    AllHelpers().ZeroCount();
    Dummy(L"Local");
    WatchSave();
    const std::wstring path = PathOf(L"plain.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    EXPECT_EQ(stateDuringSave, OpPreSaveHold);
    EXPECT_TRUE(entriesDuringSave.empty());
    EXPECT_EQ(duringSave, L"Ref<root\nLocal<root\n");
    EXPECT_EQ(GetSavingFileName(), WStr(path.c_str()));
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(SceneSaveTest, ASaveAsOfAReferenceLeavesBothHandlersOut) {
    Referenced(helper, L"Box");
    WatchSave();
    SetOperationState(OpSaveAs);
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"saveas.tvh").c_str()));
    EXPECT_EQ(stateDuringSave, OpSaveAs);
    EXPECT_TRUE(entriesDuringSave.empty());
    EXPECT_EQ(duringSave, L"Ref<root\nBox<root\n");
    EXPECT_EQ(GetOperationState(), OpSaveAs);
}

TEST_F(SceneSaveTest, ReferencedContentIsWrittenNowhereAndComesBack) {
    INode* local = Dummy(L"Local");
    Matrix3 tm;
    tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    local->SetNodeTM(0, tm);
    INode* box = Referenced(helper, L"Box", local);
    Referenced(helper, L"Lid", box);
    Referenced(helper, L"Top");
    Dummy(L"Other");
    WatchSave();

    const std::wstring reopened = SaveAndReopen();
    EXPECT_EQ(stateDuringSave, OpPreSaveHold);
    EXPECT_EQ(entriesDuringSave, std::vector<std::wstring>{L"QZTXR 3"})
        << "one entry, hidden and disabled";
    // The referenced nodes hang under the entry's tree; a child goes with its referenced parent.
    EXPECT_EQ(duringSave, L"Ref<root\nLocal<root\nOther<root\n");
    EXPECT_EQ(reopened, L"Ref<root\nLocal<root\nOther<root\n");
    INode* root = ip->GetRootNode();
    ASSERT_EQ(root->GetXRefFileCount(), 1);
    EXPECT_EQ(root->GetXRefFlags(0), XREF_HIDDEN | XREF_DISABLED);
}

TEST_F(SceneSaveTest, TheFileKeepsTheRecordsThatHoldOverrides) {
    INode* box = Referenced(helper, L"Box");
    Referenced(helper, L"Plain");
    box->SetWireColor(0x00AA0000); // the user's edit
    ASSERT_TRUE(GetRefNodeOf(box)->TestOverrideFlags(OvrWireColor));
    EXPECT_EQ(SaveAndReopen(), L"Ref<root\n");
    TorvanesHelper* loaded = GetTorvanesHelperOf(ip->GetINodeByName(L"Ref"));
    ASSERT_NE(loaded, nullptr);
    // The file holds both records; the load on open releases the one without overrides (it
    // would be made anew from the merged node) and keeps the one that waits for its node.
    ASSERT_EQ(loaded->NumRefNodes(), 1);
    RefNode* kept = loaded->GetRefNode(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetNodeName(), WStr(L"Box"));
    EXPECT_TRUE(kept->TestOverrideFlags(OvrWireColor));
    EXPECT_EQ(kept->WireColor, 0x00AA0000u);
    EXPECT_EQ(kept->GetNode(), nullptr) << "the referenced node itself is not in the file";
}

TEST_F(SceneSaveTest, AReferenceKeptInTheSceneIsWrittenWithItsContent) {
    helper->GetParamBlock(0)->SetValue(kHelperPersistRef, 0, 1);
    INode* local = Dummy(L"Local");
    Referenced(helper, L"Box", local);
    WatchSave();
    EXPECT_EQ(SaveAndReopen(), L"Ref<root\nLocal<root\nBox<Local\n");
    EXPECT_EQ(duringSave, L"Ref<root\nLocal<root\nBox<Local\n");
}

TEST_F(SceneSaveTest, LocalChildrenOfAReferencedNodeStayInTheFileUnderTheRoot) {
    INode* box = Referenced(helper, L"Box");
    INode* lid = Referenced(helper, L"Lid", box);
    INode* child = Dummy(L"Child");
    box->AttachChild(child, TRUE);
    ASSERT_TRUE(GetRefNodeOf(box)->TestOverrideFlags(OvrChildren));
    // Copies of a referenced child and of a linked local child are linked to the referenced
    // node at creation, without the link notification; instances and references alike.
    for (CloneType type : {NODE_COPY, NODE_INSTANCE, NODE_REFERENCE}) {
        INodeTab sources;
        sources.AppendNode(lid);
        sources.AppendNode(child);
        INodeTab copies;
        Point3 offset(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(ip->CloneNodes(sources, offset, false, type, nullptr, &copies));
        ASSERT_EQ(copies.Count(), 2);
        const std::wstring suffix = std::to_wstring(static_cast<int>(type));
        copies[0]->SetName((L"LidCopy" + suffix).c_str());
        copies[1]->SetName((L"ChildCopy" + suffix).c_str());
        ASSERT_EQ(copies[0]->GetParentNode(), box);
    }
    WatchSave();
    const std::wstring kept = L"Ref<root\nChild<root\nLidCopy0<root\nChildCopy0<root\n"
                              L"LidCopy1<root\nChildCopy1<root\nLidCopy2<root\nChildCopy2<root\n";
    EXPECT_EQ(SaveAndReopen(), kept);
    EXPECT_EQ(duringSave, kept);
}

TEST_F(SceneSaveTest, GroupChangesWaitingForTheIdlePointAreRecordedBeforeTheWrite) {
    INode* ball = Referenced(helper, L"Ball");
    INode* head = Dummy(L"LocalGroup");
    head->SetGroupHead(TRUE);
    head->AttachChild(ball, TRUE);
    ball->SetGroupMember(TRUE);
    // A script that groups and saves at once: the host's idle point is never reached.
    ASSERT_GT(host::test::PendingSceneEventCount(), 0);
    RefNode* record = GetRefNodeOf(ball);
    ASSERT_FALSE(record->TestOverrideFlags(OvrGrouping));
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_TRUE(record->TestOverrideFlags(OvrGrouping));
    EXPECT_EQ(record->GroupFlags & 0x1, 0x1) << "recorded as a group member";
}

// A referenced node that a local item depends on (a holder on a local node refers to it).
class LocalDependentsTest : public SceneSaveTest {
protected:
    INode* Depended(const wchar_t* name, INode* parent = nullptr) {
        INode* node = Referenced(helper, name, parent);
        auto* holder = new RefHolder(1);
        holder->ReplaceReference(0, node);
        user = ip->CreateObjectNode(holder, L"User");
        userHolder = holder;
        GetRefNodeOf(node)->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
        return node;
    }
    INode* user = nullptr;
    RefHolder* userHolder = nullptr;
};

TEST_F(LocalDependentsTest, ANodeWithLocalDependentsStaysLinkedToTheRootAndGetsItsContentBack) {
    INode* local = Dummy(L"Local");
    INode* box = Depended(L"Box", local);
    Mtl* wood = NewMaterial(L"Wood");
    box->SetMtl(wood);
    Control* controller = box->GetTMController();
    Object* object = box->GetObjOrWSMRef();
    RefHolder* holderDuringSave = nullptr;
    onSave = [&] {
        INode* qzhn = HolderNode();
        holderDuringSave = qzhn ? dynamic_cast<RefHolder*>(qzhn->GetObjectRef()) : nullptr;
        ASSERT_NE(holderDuringSave, nullptr);
        ASSERT_EQ(holderDuringSave->NumRefs(), 3);
        EXPECT_EQ(holderDuringSave->GetReference(0), static_cast<ReferenceTarget*>(controller));
        EXPECT_EQ(holderDuringSave->GetReference(1), static_cast<ReferenceTarget*>(object));
        EXPECT_EQ(holderDuringSave->GetReference(2), static_cast<ReferenceTarget*>(wood));
    };
    WatchSave();
    const std::vector<NodeState> before = Snapshot();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_NE(holderDuringSave, nullptr);
    EXPECT_EQ(duringSave, L"Ref<root\nLocal<root\nUser<root\nBox<root\n");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(box->GetTMController(), controller);
    EXPECT_EQ(box->GetMtl(), wood);
    EXPECT_EQ(box->GetParentNode(), local);
}

TEST_F(LocalDependentsTest, UnderARecordedLocalParentTheNodeKeepsItsParent) {
    INode* local = Dummy(L"Local");
    INode* box = Depended(L"Box");
    local->AttachChild(box, TRUE); // the user's link: the parent is recorded
    ASSERT_EQ(GetRefNodeOf(box)->Parent, local);
    WatchSave();
    const std::vector<NodeState> before = Snapshot();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(duringSave, L"Ref<root\nLocal<root\nBox<Local\nUser<root\n");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(LocalDependentsTest, ABoneHandsItsDependentsToAnAuxiliaryNodeOfItsName) {
    INode* bone = Depended(L"Bone");
    bone->SetBoneNodeOnOff(TRUE, 0);
    ASSERT_FALSE(CanKeepNodeWithPlaceholders(bone));
    INode* auxDuringSave = nullptr;
    onSave = [&] {
        auxDuringSave = dynamic_cast<INode*>(userHolder->GetReference(0));
        ASSERT_NE(auxDuringSave, nullptr);
        EXPECT_NE(auxDuringSave, bone);
        EXPECT_STREQ(auxDuringSave->GetName(), L"Bone");
    };
    WatchSave();
    const std::vector<NodeState> before = Snapshot();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_NE(auxDuringSave, nullptr);
    EXPECT_EQ(duringSave, L"Ref<root\nUser<root\nBone<root\n")
        << "the bone is under the hidden tree, the auxiliary node in the scene";
    EXPECT_EQ(userHolder->GetReference(0), static_cast<ReferenceTarget*>(bone));
    EXPECT_EQ(Snapshot(), before);

    // The file holds the auxiliary node in the bone's place.
    AllHelpers().ZeroCount();
    ASSERT_TRUE(ip->LoadFromFile(PathOf(L"shot.tvh").c_str()));
    INode* userAgain = ip->GetINodeByName(L"User");
    ASSERT_NE(userAgain, nullptr);
    auto* holderAgain = dynamic_cast<RefHolder*>(userAgain->GetObjectRef());
    ASSERT_NE(holderAgain, nullptr);
    EXPECT_EQ(holderAgain->GetReference(0),
              static_cast<ReferenceTarget*>(ip->GetINodeByName(L"Bone")));
}

TEST_F(LocalDependentsTest, ANodeWhoseModifiersWereReleasedKeepsItsContent) {
    INode* box = Depended(L"Box");
    GetRefNodeOf(box)->SetOverrideFlags(OvrOSModsReleased, TRUE, FALSE);
    onSave = [&] {
        INode* qzhn = HolderNode();
        ASSERT_NE(qzhn, nullptr);
        EXPECT_EQ(qzhn->GetObjectRef()->NumRefs(), 0) << "nothing handed over";
    };
    WatchSave();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(duringSave, L"Ref<root\nUser<root\nBox<root\n");
}

TEST_F(SceneSaveTest, AMergedSaveWritesTheContentAndLeavesTheHelpersOut) {
    INode* local = Dummy(L"Local");
    Referenced(helper, L"Box", local);
    SetSaveTorvanesAsMerged(1);
    WatchSave();
    EXPECT_EQ(SaveAndReopen(), L"Local<root\nBox<Local\n");
    EXPECT_EQ(duringSave, L"Local<root\nBox<Local\n");
    EXPECT_EQ(IsSavedMerged(), 0);
}

TEST_F(SceneSaveTest, AMergedSaveWritesTheRenderChoiceOfAProxiedReference) {
    // The full file for the render, a light proxy for the views.
    const auto write = [&](const wchar_t* file, const wchar_t* node) {
        INodeTab nodes;
        nodes.AppendNode(Dummy(node));
        const std::wstring path = PathOf(file);
        EXPECT_TRUE(ip->SaveNodes(&nodes, path.c_str()));
        ip->DeleteNode(nodes[0]);
        return path;
    };
    const std::wstring full = write(L"full.max", L"Full");
    const std::wstring proxy = write(L"proxy.max", L"Proxy");
    TorvanesHelper* proxied = NewHelper(L"Street");
    IParamBlock2* block = proxied->GetParamBlock(0);
    proxied->SetAccessorEnabled(0);
    block->SetValue(kHelperFileName, 0, full.c_str());
    block->SetValue(kHelperProxyFileName, 0, proxy.c_str());
    block->SetValue(kHelperUseProxyInViewport, 0, 1);
    proxied->SetAccessorEnabled(1);
    ASSERT_EQ(LoadReference(proxied), 1);
    ASSERT_NE(ip->GetINodeByName(L"Proxy"), nullptr);

    SetSaveTorvanesAsMerged(1);
    WatchSave();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_NE(duringSave.find(L"Full<root"), std::wstring::npos) << duringSave;
    EXPECT_EQ(duringSave.find(L"Proxy<root"), std::wstring::npos) << duringSave;
    // Back to the views' choice after the save.
    EXPECT_NE(ip->GetINodeByName(L"Proxy"), nullptr);
    EXPECT_EQ(ip->GetINodeByName(L"Full"), nullptr);
    EXPECT_EQ(IsRenderInProgress(), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(SceneSaveTest, AMergedSaveWritesTheKeptNodesOfUnloadedReferencesAsPlainDummies) {
    // A node an unload kept for the local items that use it: placeholders only.
    Matrix3 tm;
    tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    auto* placeholder = new EmptyBaseObject;
    auto* controller = new EmptyController(tm);
    INode* kept = ip->CreateObjectNode(placeholder, L"Kept");
    kept->SetTMController(controller);
    SetSaveTorvanesAsMerged(1);
    Class_ID objectDuringSave, controllerDuringSave;
    Point3 placeDuringSave;
    onSave = [&] {
        objectDuringSave = kept->GetObjectRef()->ClassID();
        controllerDuringSave = kept->GetTMController()->ClassID();
        placeDuringSave = kept->GetNodeTM(0).GetTrans();
    };
    WatchSave();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(objectDuringSave, DUMMY_CLASS_ID);
    EXPECT_EQ(controllerDuringSave, PRS_CONTROL_CLASS_ID);
    EXPECT_EQ(placeDuringSave, Point3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(kept->GetObjectRef(), placeholder) << "the placeholders are back after the save";
    EXPECT_EQ(kept->GetTMController(), controller);
}

TEST_F(SceneSaveTest, AMergedSaveForNetworkRenderingNeedsATemporaryFolder) {
    Referenced(helper, L"Box");
    SetMergeForNetworkRender(1);
    struct Off {
        ~Off() { SetMergeForNetworkRender(0); }
    } off;
    WatchSave();
    SaveAndReopen(); // the test folder is private to the host, which counts as temporary
    EXPECT_EQ(duringSave, L"Box<root\n");

    AllHelpers().ZeroCount();
    ip->ResetScene(TRUE);
    helper = NewHelper(L"Ref");
    Referenced(helper, L"Box");
    WatchSave();
    // The system's temporary folder moves into the test's folder, so that the working folder
    // (wherever the build is) lies outside both temporary folders.
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    const std::wstring system = PathOf(L"system");
    std::filesystem::create_directories(std::filesystem::path(system));
    ::setenv("TMPDIR", std::filesystem::path(system).string().c_str(), 1);
    const std::wstring outside =
        std::filesystem::current_path().wstring() + L"/torvanes-scenesave-outside.tvh";
    ASSERT_FALSE(IsInTempFolder(WStr(outside.c_str())));
    const BOOL saved = ip->SaveToFile(outside.c_str());
    if (previous) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    std::filesystem::remove(std::filesystem::path(outside));
    ASSERT_TRUE(saved);
    EXPECT_EQ(duringSave, L"Ref<root\n") << "outside the temporary folders: an ordinary save";
}

TEST_F(SceneSaveTest, AHiddenEntryFileBesideTheSceneIsNeverMergedOnOpen) {
    // A scene file of the entry's name lies beside the shot.
    Dummy(L"Intruder");
    AllHelpers().ZeroCount();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"QZTXR").c_str()));
    ip->ResetScene(TRUE);

    helper = NewHelper(L"Ref");
    Referenced(helper, L"Box");
    EXPECT_EQ(SaveAndReopen(), L"Ref<root\n");
    EXPECT_EQ(ip->GetINodeByName(L"Intruder"), nullptr);
    EXPECT_EQ(HiddenEntries(), 1);

    // Saved again, the entry the file brought is taken again: the file keeps one.
    helper = NewHelper(L"Ref2");
    Referenced(helper, L"Box2");
    SaveAndReopen(L"again.tvh");
    EXPECT_EQ(HiddenEntries(), 1);
    EXPECT_EQ(ip->GetINodeByName(L"Intruder"), nullptr);
}

TEST_F(SceneSaveTest, AHelperUnderAForeignRootIsForgottenAndTheSaveStillCleansUp) {
    INode* root = ip->GetRootNode();
    ASSERT_TRUE(root->AddNewXRefFile(
        MaxSDK::AssetManagement::AssetUser(L"other.tvh", MaxSDK::AssetManagement::kXRefAsset),
        FALSE));
    INode* helperNode = ip->GetINodeByName(L"Ref");
    root->GetXRefTree(0)->AttachChild(helperNode, TRUE);
    ASSERT_NE(helper->GetSceneRoot(), root);
    WatchSave();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(AllHelpers().Count(), 0);
    EXPECT_EQ(entriesDuringSave.size(), 2u);
    ASSERT_NE(holderDuringSave, nullptr) << "the pre-save made its holder node";
    ExpectHolderNodeGone();
    EXPECT_EQ(HiddenEntries(), 0);
    EXPECT_FALSE(ip->IsSceneSaveRequired());
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(SceneSaveTest, AFailedSaveStillPutsEverythingBack) {
    INode* local = Dummy(L"Local");
    Referenced(helper, L"Box", local);
    const std::vector<NodeState> before = Snapshot();
    host::test::InjectFileFault(host::test::FileOperation::Save);
    EXPECT_THROW(ip->SaveToFile(PathOf(L"shot.tvh").c_str()), MAXException);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(HiddenEntries(), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(SceneSaveTest, ASaveThatWritesNoSceneLeavesTheSceneAsChangedAsItWas) {
    INode* local = Dummy(L"Local");
    Referenced(helper, L"Box", local);
    struct Case {
        const char* what;
        bool changedBefore;
        std::function<void()> save;
        bool changedAfter;
    } cases[] = {
        {"a save into a missing folder, changed", true,
         [&] { EXPECT_FALSE(ip->SaveToFile(PathOf(L"no/such/shot.tvh").c_str())); }, true},
        {"a save into a missing folder, unchanged", false,
         [&] { EXPECT_FALSE(ip->SaveToFile(PathOf(L"no/such/shot.tvh").c_str())); }, false},
        {"a save without a name, changed", true, [&] { EXPECT_FALSE(ip->SaveToFile(L"")); }, true},
        {"a save the host gives up", true,
         [&] {
             host::test::InjectFileFault(host::test::FileOperation::Save);
             EXPECT_THROW(ip->SaveToFile(PathOf(L"shot.tvh").c_str()), MAXException);
         },
         true},
        {"a save of nodes, changed", true,
         [&] {
             INodeTab nodes;
             nodes.AppendNode(local);
             EXPECT_TRUE(ip->SaveNodes(&nodes, PathOf(L"nodes.tvh").c_str()));
         },
         true},
        {"a save of nodes, unchanged", false,
         [&] {
             INodeTab nodes;
             nodes.AppendNode(local);
             EXPECT_TRUE(ip->SaveNodes(&nodes, PathOf(L"nodes.tvh").c_str()));
         },
         false},
        {"a save that writes the scene", true,
         [&] { EXPECT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str())); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ip->SetSaveRequiredFlag(c.changedBefore);
        c.save();
        EXPECT_EQ(ip->IsSceneSaveRequired() != FALSE, c.changedAfter);
        EXPECT_EQ(HiddenEntries(), 0);
        EXPECT_EQ(GetOperationState(), OpIdle);
        host::test::ClearFileFaults();
    }
}

TEST_F(SceneSaveTest, AFailingPreSaveIsReportedAndThePostSaveStillPutsEverythingBack) {
    INode* local = Dummy(L"Local");
    Referenced(helper, L"Box", local);
    BrokenRecord* broken = Broken(L"Broken");
    broken->failCollect = true;
    const std::vector<NodeState> before = Snapshot();
    AnswerErrorDialog();
    WatchSave();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str())) << "the save goes on";
    EXPECT_EQ(stateDuringSave, OpIdle);
    EXPECT_EQ(std::wstring(GetErrorDialogText().data()),
              L"Error Saving Scene in PreSave\r\nLast Operation: Cleaned\r\n\r\nbroken record");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(HiddenEntries(), 0);
    ExpectHolderNodeGone();
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(SceneSaveTest, AFailingPostSaveIsReportedAndTheNextSaveTakesTheLeftoversAway) {
    INode* local = Dummy(L"Local");
    Referenced(helper, L"Box", local);
    BrokenRecord* broken = Broken(L"Broken");
    broken->failRestore = true;
    const std::vector<NodeState> before = Snapshot();
    AnswerErrorDialog();
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(std::wstring(GetErrorDialogText().data()),
              L"Error Saving Reference in PostSave\r\nLast Operation: Linking Restore\r\n\r\n"
              L"broken record");
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(Snapshot(), before) << "the nodes were given back before the failure";

    broken->failRestore = false;
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"again.tvh").c_str()));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(HiddenEntries(), 0);
    EXPECT_EQ(ip->GetINodeByName(L"QZHN"), nullptr);
    EXPECT_FALSE(ip->IsSceneSaveRequired());
    EXPECT_EQ(GetOperationState(), OpIdle);
}

TEST_F(SceneSaveTest, LayerEntriesWithoutALayerAreDroppedBeforeTheWrite) {
    ILayer* walls = ip->GetLayerManager()->CreateLayer(L"Walls");
    ILayer* roof = ip->GetLayerManager()->CreateLayer(L"Roof");
    Tab<RefLayer*>& entries = helper->EditRefLayers();
    for (ILayer* layer : {walls, roof}) {
        auto* entry = new RefLayer{nullptr, layer->GetName()};
        entries.Append(1, &entry);
        helper->ReplaceReference(helper->LayerRefIndex(entries.Count() - 1), layer);
    }
    ip->GetLayerManager()->DeleteLayer(L"Walls");
    helper->DeleteReference(helper->LayerRefIndex(0)); // as the per-helper 149 does
    ASSERT_EQ(entries.Count(), 2);
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    ASSERT_EQ(entries.Count(), 1);
    EXPECT_EQ(entries[0]->Name, WStr(L"Roof"));
    EXPECT_EQ(helper->GetReference(helper->LayerRefIndex(0)), static_cast<ReferenceTarget*>(roof));
}

TEST_F(SceneSaveTest, TheTimingLinesGoToTheListener) {
    Referenced(helper, L"Box");
    SetPrintTimes(1);
    std::wstring listener;
    auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { listener += t; });
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    maxscript::SetListenerSink(previous);
    const std::vector<std::wstring> lines = {L"\nQZ Collect Time: ", L"\nQZ PreSave Time: ",
                                             L"\nQZ Save Time: ", L"\nQZ PostSave Time: "};
    std::size_t at = 0;
    for (const std::wstring& line : lines) {
        at = listener.find(line, at);
        ASSERT_NE(at, std::wstring::npos) << std::string(line.begin(), line.end());
    }
}

TEST_F(SceneSaveTest, AnOpenAnimationWorkbenchHasItsTrackSetEmptiedAndTheSelectionParked) {
    INode* box = Referenced(helper, L"Box");
    INode* local = Dummy(L"Local");
    ip->SelectNode(box, 1);
    ip->SelectNode(local, 0);
    host::test::SetTrackViewTrackSet(L"MZWB_Track_Set", {box->GetTMController()});
    host::test::AddWindow(L"Animation Workbench");
    int selectedDuringSave = -1;
    onSave = [&] { selectedDuringSave = ip->GetSelNodeCount(); };
    WatchSave();
    host::test::ClearToolCallLog();
    host::test::ExecutedScriptLog log;
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(selectedDuringSave, 0);
    EXPECT_EQ(ip->GetSelNodeCount(), 2);
    EXPECT_TRUE(host::test::TrackViewTrackSet(L"MZWB_Track_Set").empty());
    const std::vector<std::wstring> texts = log.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         L"wb=TrackViewNodes.selection_set_manager.MZWB_Track_Set;for i=wb.numsubs "
                         L"to 1 by -1 do deleteTrackViewController wb wb[i].controller;"),
              1);
    host::test::ClearTrackViewTrackSets();
}

TEST_F(SceneSaveTest, WithoutTheWorkbenchTheSelectionStays) {
    INode* box = Referenced(helper, L"Box");
    ip->SelectNode(box, 1);
    // A window of that title in another process does not count.
    host::test::AddOtherProcessWindow(L"Animation Workbench");
    int selectedDuringSave = -1;
    onSave = [&] { selectedDuringSave = ip->GetSelNodeCount(); };
    WatchSave();
    host::test::ExecutedScriptLog log;
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"shot.tvh").c_str()));
    EXPECT_EQ(selectedDuringSave, 1);
    for (const std::wstring& text : log.Texts())
        EXPECT_EQ(text.find(L"TrackViewNodes"), std::wstring::npos);
}

} // namespace
