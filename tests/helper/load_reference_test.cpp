// Loading a reference: what the merge brings in and how the records bind to it, the file chosen
// by the proxy switches, the refusal of a circle of references, the user's layer-merge option,
// nodes the user deleted, material name clashes, nested references, and failures that leave
// the scene as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/codes.h"
#include "core/errors.h"
#include "core/opstate.h"
#include "core/settings.h"
#include "helper/TorvanesHelper.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "helper/unloadreference.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "reference_fixture.h"
#include "resources/resource.h"
#include "sdk/assetuser.h"
#include "sdk/classdesc.h"
#include "sdk/filefaults.h"
#include "sdk/filetime.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/layer.h"
#include "sdk/mxs.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/paths.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"

namespace {

using reftest::ReferenceTest;

// A record of a node's animatable that, when a load applies it, makes a node of its own (as a
// rig does) and asks to hear the end of the load.
class RigRecord : public RefAnim {
public:
    // Whether the host is loading something else while the node is made.
    bool hostSuspended = false;
    // When true, each Override asks the helper to hear the end of the load; the second reload of
    // the rig test turns it off to show that asking lasts for one load only.
    bool registers = true;
    // The order in which the load called Override and AfterOverride, compared with {"override",
    // "after"} and then with {"override"} alone.
    std::vector<std::wstring> calls;
    // Whether the node the user deleted was gone when the end of the load was heard.
    bool deletedNodeGoneAtEnd = false;

    // Makes a dummy named "Made" while the load applies this record. With hostSuspended the
    // creation is wrapped in the merge-suspend begin and end broadcasts, and the test then expects
    // "Made" to get no node record. In the plain case it gets one that belongs to the loading
    // helper.
    void Override(Animatable*) override {
        if (hostSuspended) BroadcastNotification(NOTIFY_MERGE_SUSPEND_BEGIN);
        GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"Made");
        if (hostSuspended) BroadcastNotification(NOTIFY_MERGE_SUSPEND_END);
        // Registration happens after the node is made, so the record asks to hear the end of the
        // same load that made "Made".
        if (registers) RegisterWithHelper();
        calls.push_back(L"override");
    }
    // Runs at the end of the load and looks up "Deleted" by name. The test expects it to be gone,
    // which shows the end is heard only after the user's deleted nodes were deleted again.
    void AfterOverride() override {
        calls.push_back(L"after");
        deletedNodeGoneAtEnd = GetCOREInterface()->GetINodeByName(L"Deleted") == nullptr;
    }
};

// How many duplicated-names warnings the headless user interface has shown so far.
int DuplicatedNamesWarnings() {
    // Counts only the dialog requests whose template is the duplicated-names warning among all
    // dialogs the headless interface recorded. Callers subtract a value taken before a load,
    // because the count grows across the cases of a loop.
    int shown = 0;
    for (const host::ui::Request& r : host::test::UiRequests(host::ui::RequestKind::Dialog))
        if (r.templateId == static_cast<int>(IDD_DUPLICATED_NAMES)) ++shown;
    return shown;
}

// Answers the next `count` warnings with OK.
void AnswerWarnings(int count) {
    // Queues one OK answer for each warning the next load is expected to show; a case expecting
    // zero warnings queues nothing.
    for (int i = 0; i < count; ++i)
        host::test::QueueDialogAnswer(IDD_DUPLICATED_NAMES,
                                      {{host::ui::DialogAction::Type::Command, IDC_OK}});
}

// Within the tests of this fixture the bare name LoadReference names the fixture class itself, so
// the tests call the load function as ::LoadReference.
class LoadReference : public ReferenceTest {
protected:
    // "Box" with the material "Wood", and "Child" under it.
    WStr BoxFile(const std::wstring& name = L"box.max") {
        // Two nodes and one material, so a load of this file yields two node records and one
        // material record, as the first test checks.
        return WriteFile(name, [&] {
            INode* box = Dummy(L"Box");
            box->SetMtl(Material(L"Wood"));
            Dummy(L"Child", box);
        });
    }
    // The asset user of the helper's main file parameter. Tests pass it straight to
    // MergeFileIntoScene to merge without the rest of a load.
    static MaxSDK::AssetManagement::AssetUser MainFile(TorvanesHelper* helper) {
        return helper->GetBlock()->GetAssetUser(kHelperFileName);
    }
    // The layer manager's duplicate-layer-on-merge setting. Several tests check that a load or a
    // failed merge leaves it as the user set it.
    bool LayerMergeOption() {
        return ip->GetLayerManager()->GetDuplicateLayerWithoutSameHierarchyOnMerge();
    }
};

TEST_F(LoadReference, MergesTheFileAndRecordsItsNodesAndMaterials) {
    const WStr file = BoxFile();
    // "Before" is created inside an accepted hold, so there is an undoable step before the load;
    // the last expectation shows the load leaves it undoable no more.
    theHold.Begin();
    Dummy(L"Before");
    theHold.Accept(L"Create");
    TorvanesHelper* helper = AddHelper(file);

    EXPECT_EQ(::LoadReference(helper), 1);
    EXPECT_EQ(helper->IsLoaded(), 1);
    INode* box = Find(L"Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CountNodes(L"Box"), 1);
    EXPECT_EQ(Find(L"Child")->GetParentNode(), box);
    // One record for each merged node, Box and Child.
    ASSERT_EQ(helper->NumRefNodes(), 2);
    RefNode* record = GetRefNodeOf(box);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetHelper(), helper);
    EXPECT_NE(GetRefNodeOf(Find(L"Child")), nullptr);
    ASSERT_EQ(helper->NumRefMaterials(), 1);
    // The material record targets the merged material, which also sits in the scene's library.
    EXPECT_EQ(helper->GetRefMaterial(0)->GetTarget(), box->GetMtl());
    EXPECT_GE(host::GetSceneMtls()->FindMtl(box->GetMtl()), 0) << "in the scene's library";
    // The helper's file time equals the file's last write time and is not zero, so a real time was
    // read.
    EXPECT_EQ(host::TicksOf(helper->GetFileTime()), host::FileLastWriteTime(file.str()));
    EXPECT_NE(host::TicksOf(helper->GetFileTime()), 0u);

    // Exactly one begin and one end broadcast for one load.
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(LoadEndNotification), 1);
    EXPECT_EQ(host::test::PromptLine(), L"Reference Loaded");
    EXPECT_EQ(host::test::CurrentCursor(), L"arrow");
    EXPECT_EQ(GetOperationState(), OpIdle);
    EXPECT_EQ(LoadingFilesStack().Count(), 0);
    EXPECT_EQ(helper->GetReference(1), nullptr) << "the library is held only while merging";
    // No merged node keeps the merge property once the load is over.
    EXPECT_FALSE(AnyNodeHasProperty(MERGEPROP_PROPERTY_ID));
    EXPECT_FALSE(host::Undo()) << "nothing before a load can be undone";
}

// The already-loaded helper returns 0 with no broadcast at all. The inactive one also returns 0,
// yet broadcasts one begin and one end, because the notifications were cleared before the second
// helper's load.
TEST_F(LoadReference, ALoadedOrInactiveReferenceLoadsNothing) {
    const WStr file = BoxFile();
    TorvanesHelper* loaded = AddHelper(file, L"Loaded");
    ASSERT_EQ(::LoadReference(loaded), 1);
    ClearNotifications();
    EXPECT_EQ(::LoadReference(loaded), 0);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 0) << "already loaded: nothing is broadcast";
    EXPECT_EQ(CountNodes(L"Box"), 1);

    TorvanesHelper* inactive = AddHelper(file, L"Inactive");
    // Setting the active parameter to 0 makes the helper inactive.
    SetHelperParam(inactive, kHelperActive, 0);
    EXPECT_EQ(::LoadReference(inactive), 0);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(LoadEndNotification), 1);
    EXPECT_EQ(inactive->IsLoaded(), 0);
    EXPECT_EQ(CountNodes(L"Box"), 1);
}

TEST_F(LoadReference, AFileThatCannotBeFoundLoadsNothingEndsAsUsualAndIsNamed) {
    // A folder whose name ends like a scene file, to check that a directory is reported as not
    // found like a missing file.
    const std::filesystem::path folder(PathOf(L"folder.max").str());
    std::filesystem::create_directory(folder);
    struct Case {
        const char* what;
        WStr name;
    } cases[] = {
        {"a missing file", PathOf(L"missing.max")},
        {"a relative name that finds no file", WStr(L"sub/missing.max")},
        {"a folder", PathOf(L"folder.max")},
    };
    // Each case starts from a reset scene, cleared notifications and an empty listener, so the
    // counts and the report belong to that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        ClearNotifications();
        listener.clear();
        TorvanesHelper* helper = AddHelper(c.name);
        EXPECT_EQ(::LoadReference(helper), 0);
        EXPECT_EQ(helper->IsLoaded(), 0);
        // No file time is recorded when nothing was found.
        EXPECT_EQ(host::TicksOf(helper->GetFileTime()), 0u);
        // The end is still broadcast once though nothing was merged.
        EXPECT_EQ(Broadcasts(LoadEndNotification), 1);
        EXPECT_EQ(GetOperationState(), OpIdle);
        // The file as the user named it, in the listener and on the prompt line, as not found.
        const std::wstring report =
            L"Torvanes: the file " + c.name.str() + L" could not be merged: not found";
        EXPECT_NE(listener.find(report + L"\n"), std::wstring::npos) << listener;
        EXPECT_EQ(host::test::PromptLine(), report);
        // A file that is not found is reported only in the listener and on the prompt line: no
        // message box and no dialog.
        EXPECT_TRUE(host::test::UiRequests(host::ui::RequestKind::MessageBox).empty());
        EXPECT_TRUE(host::test::UiRequests(host::ui::RequestKind::Dialog).empty());
    }
    std::filesystem::remove(folder);
}

TEST_F(LoadReference, AReferenceWithoutAFileNameSaysNothing) {
    // An empty file name: the load returns 0 and neither the listener nor the prompt line mentions
    // a merge failure.
    TorvanesHelper* helper = AddHelper(WStr());
    listener.clear();
    EXPECT_EQ(::LoadReference(helper), 0);
    EXPECT_EQ(listener.find(L"could not be merged"), std::wstring::npos) << listener;
    EXPECT_EQ(host::test::PromptLine().find(L"could not be merged"), std::wstring::npos);
}

TEST_F(LoadReference, AnUnreadableFileStillCountsAsLoadedAndNamesTheFile) {
    const WStr file = BoxFile(L"changing.max");
    TorvanesHelper* helper = AddHelper(file);
    ASSERT_EQ(::LoadReference(helper), 1);
    RefNode* box = GetRefNodeOf(Find(L"Box"));
    // An override on Box's record makes it wait through the unload; the end of the test expects it
    // as the only record left.
    box->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    UnloadReference(helper);
    ASSERT_EQ(helper->IsLoaded(), 0);

    // The file's content is replaced by unreadable data, so the merge of the second load fails.
    WriteGarbage(L"changing.max");
    ClearNotifications();
    listener.clear();
    // The return value and IsLoaded differ here: the load returns 0 because nothing was merged,
    // yet the helper counts as loaded.
    EXPECT_EQ(::LoadReference(helper), 0) << "the load did not bring the file";
    EXPECT_EQ(helper->IsLoaded(), 1);
    // The load completes, and what the user sees last names the file.
    EXPECT_EQ(host::test::PromptLine(),
              L"Torvanes: the file " + file.str() + L" could not be merged");
    EXPECT_EQ(Broadcasts(LoadEndNotification), 1);
    EXPECT_NE(listener.find(L"Torvanes: the file " + file.str() + L" could not be merged"),
              std::wstring::npos)
        << listener;
    ASSERT_EQ(helper->NumRefNodes(), 1) << "the record with an override waits";
    EXPECT_EQ(helper->GetRefNode(0), box);
    // The waiting record stays unbound, and no Box exists in the scene.
    EXPECT_EQ(box->IsNodeLoaded(), 0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
}

// Three cases: the open scene's own path equals the file, the file is already on the loading
// stack, and the quiet host. The quiet host refuses the same file without any message box.
TEST_F(LoadReference, AFileThatClosesACircleIsRefusedWithOneMessage) {
    const WStr file = BoxFile(L"self.max");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool quiet;
    } cases[] = {
        {"the open scene's own file", [&] { host::SetCurFilePath(file); }, false},
        {"a file whose load is under way",
         [&] {
             // The loading stack holds WStr pointers, so a heap copy is appended; ClearStringTab
             // empties the stack at the end of the case.
             auto* copy = new WStr(file);
             LoadingFilesStack().Append(1, &copy);
         },
         false},
        {"quiet host", [&] { host::SetCurFilePath(file); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        host::test::ClearUi();
        ip->SetQuietMode(c.quiet);
        c.arrange();
        TorvanesHelper* helper = AddHelper(file);
        // An answer is queued only where a message box is expected.
        if (!c.quiet) host::test::QueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(::LoadReference(helper), 0);
        EXPECT_EQ(helper->IsLoaded(), 0);
        EXPECT_EQ(CountNodes(L"Box"), 0);
        const auto boxes = host::test::UiRequests(host::ui::RequestKind::MessageBox);
        if (c.quiet) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // The one box names the file and uses an OK button with an exclamation icon, owned by
            // the main window.
            EXPECT_EQ(boxes[0].text, L"There is a circular scene dependency. The Torvane file " +
                                         file.str() + L" was not loaded.");
            EXPECT_EQ(boxes[0].caption, L"Error");
            EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(boxes[0].owner, ip->GetMAXHWnd());
        }
        // Undoes this case's arrangement (stack, current path, quiet mode) so that it cannot carry
        // into the next case.
        ClearStringTab(LoadingFilesStack());
        host::SetCurFilePath(WStr());
        ip->SetQuietMode(FALSE);
    }
}

TEST_F(LoadReference, TheUsersLayerMergeOptionIsKept) {
    const WStr file = BoxFile();
    // Both values of the option must come out of a load as they went in.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        host::test::ResetSceneForTest();
        ip->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(on);
        TorvanesHelper* helper = AddHelper(file);
        ASSERT_EQ(::LoadReference(helper), 1);
        EXPECT_EQ(LayerMergeOption(), on);
    }
}

TEST_F(LoadReference, AnInnerMergeSwitchesTheOptionOffAndLeavesItsCaptureAlone) {
    const WStr file = BoxFile();
    ip->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(true);
    // The MAXScript global QZLRD is set true and an outer path is pushed on the loading stack, so
    // MergeFileIntoScene runs as an inner merge; the last checks read both back.
    ASSERT_TRUE(RunMAXScript(L"QZLRD = true", 0, nullptr, 0));
    auto* outer = new WStr(PathOf(L"outer.max"));
    LoadingFilesStack().Append(1, &outer);
    TorvanesHelper* helper = AddHelper(file);
    INodeTab merged;
    EXPECT_EQ(MergeFileIntoScene(helper, MainFile(helper), merged), 1);
    EXPECT_EQ(merged.Count(), 2);
    EXPECT_FALSE(LayerMergeOption()) << "off until the outermost merge ends";
    EXPECT_EQ(LoadingFilesStack().Count(), 1) << "the outer path stays";
    FPValue capture;
    ASSERT_TRUE(RunMAXScript(L"QZLRD", 0, &capture, 0));
    EXPECT_TRUE(capture.i) << "the outer merge's capture is not overwritten";
}

TEST_F(LoadReference, AHelperBelowAnotherRootMergesBelowThatRoot) {
    const WStr file = BoxFile();
    TorvanesHelper* helper = AddHelper(file);
    // A new xref entry is added to the scene root; its tree is the last one, and the helper node
    // "Ref" is moved under it.
    INode* root = ip->GetRootNode();
    ASSERT_TRUE(root->AddNewXRefFile(MaxSDK::AssetManagement::AssetUser(
                                         PathOf(L"entry.max"), MaxSDK::AssetManagement::kXRefAsset),
                                     FALSE, TRUE));
    INode* tree = root->GetXRefTree(root->GetXRefFileCount() - 1);
    tree->AttachChild(Find(L"Ref"), FALSE);
    // Precondition: the helper now reports that xref tree as its scene root.
    ASSERT_EQ(helper->GetSceneRoot(), tree);

    INodeTab merged;
    ASSERT_EQ(MergeFileIntoScene(helper, MainFile(helper), merged), 1);
    ASSERT_EQ(merged.Count(), 2);
    INode* box = nullptr;
    // The merged nodes are picked out by name, because their order in the table is not relied on.
    for (int i = 0; i < merged.Count(); ++i)
        if (WStr(merged[i]->GetName()) == WStr(L"Box")) box = merged[i];
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParentNode(), tree) << "the merged top node joins the helper's root";
    for (int i = 0; i < merged.Count(); ++i) {
        if (merged[i] != box) {
            EXPECT_EQ(merged[i]->GetParentNode(), box) << "children stay";
        }
    }
}

// Two kinds of exception at two points of the merge. Each is passed on with a message starting
// with the expected text and naming Scene Mtls as the last operation, and the scene state set up
// below must come back unchanged.
TEST_F(LoadReference, AFailingMergePutsEverythingBack) {
    using host::test::FaultKind;
    using host::test::FaultPoint;
    const WStr file = BoxFile();
    struct Case {
        FaultKind kind;
        FaultPoint at;
        const wchar_t* text;
    } cases[] = {
        {FaultKind::HostException, FaultPoint::Start, L"Error Merging File"},
        {FaultKind::OtherException, FaultPoint::Start, L"Unknown Error Merging File"},
        {FaultKind::HostException, FaultPoint::AfterContent, L"Error Merging File"},
        {FaultKind::OtherException, FaultPoint::AfterContent, L"Unknown Error Merging File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << static_cast<int>(c.at));
        host::test::ResetSceneForTest();
        // Local state that a failed merge must leave as it was: a node, its material in the scene
        // library, and the layer option switched on.
        INode* local = Dummy(L"Local");
        Mtl* kept = Material(L"Kept");
        local->SetMtl(kept);
        host::GetSceneMtls()->Add(kept);
        ip->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(true);
        TorvanesHelper* helper = AddHelper(file);
        host::test::InjectFileFault(host::test::FileOperation::Merge, c.kind, c.at);

        INodeTab merged;
        try {
            MergeFileIntoScene(helper, MainFile(helper), merged);
            ADD_FAILURE() << "the failure is passed on";
        } catch (const MAXException& e) {
            // rfind with position 0 returns 0 only when the message starts with the text, so this
            // is a prefix test.
            EXPECT_EQ(e.message.str().rfind(c.text, 0), 0u) << e.message.str();
            EXPECT_NE(e.message.str().find(L"\nLastOperation: Scene Mtls"), std::wstring::npos)
                << e.message.str();
        }
        EXPECT_FALSE(AnyNodeHasProperty(MERGEPROP_PROPERTY_ID));
        MtlBaseLib* library = host::GetSceneMtls();
        ASSERT_EQ(library->Count(), 1);
        EXPECT_EQ((*library)[0], kept);
        EXPECT_EQ(helper->GetReference(1), nullptr);
        EXPECT_TRUE(LayerMergeOption());
        EXPECT_EQ(LoadingFilesStack().Count(), 0);
        // What the host merged before failing is handed over, so that the load deletes it.
        EXPECT_EQ(merged.Count(), c.at == FaultPoint::AfterContent ? 2 : 0);
    }
}

// With the fault after the content, ::LoadReference deletes the two merged nodes and returns 0. It
// broadcasts a begin but no end, and leaves an empty loading stack.
TEST_F(LoadReference, AFailedLoadDeletesWhatItMergedAndDoesNotEnd) {
    const WStr file = BoxFile();
    TorvanesHelper* helper = AddHelper(file);
    host::test::InjectFileFault(host::test::FileOperation::Merge,
                                host::test::FaultKind::HostException,
                                host::test::FaultPoint::AfterContent);
    // Queues the answer for the error dialog that the failed load opens.
    AnswerErrorDialog();
    EXPECT_EQ(::LoadReference(helper), 0);
    EXPECT_EQ(helper->IsLoaded(), 0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    EXPECT_EQ(CountNodes(L"Child"), 0);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(LoadEndNotification), 0);
    EXPECT_EQ(LoadingFilesStack().Count(), 0);
    EXPECT_FALSE(AnyNodeHasProperty(MERGEPROP_PROPERTY_ID));
}

// The dialog text starts with the title line and the merged-node count, joined by a carriage
// return and line feed, then carries the merge error and the injected fault's text.
TEST_F(LoadReference, AFailedLoadIsReported) {
    const WStr file = BoxFile();
    TorvanesHelper* helper = AddHelper(file);
    host::test::InjectFileFault(host::test::FileOperation::Merge);
    AnswerErrorDialog();
    EXPECT_EQ(::LoadReference(helper), 0);
    EXPECT_EQ(GetOperationState(), OpIdle);
    const std::wstring text = GetErrorDialogText().str();
    EXPECT_EQ(text.rfind(L"Error Loading Reference\r\nMerged Nodes: 0", 0), 0u) << text;
    EXPECT_NE(text.find(L"Error Merging File"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Injected merge failure"), std::wstring::npos) << text;
}

// Kept and Gone get overrides so their records wait through the unload, while Plain's record has
// none. On the reload from the changed file Kept's record is reused, Plain and New get new
// records, and Gone's stays unbound: 2 waiting plus 2 new gives 4.
TEST_F(LoadReference, MergedNodesFindTheirWaitingRecordsByName) {
    const WStr file = WriteFile(L"kept.max", [&] {
        Dummy(L"Kept");
        Dummy(L"Plain");
        Dummy(L"Gone");
    });
    const WStr changed = WriteFile(L"changed.max", [&] {
        Dummy(L"Kept");
        Dummy(L"Plain");
        Dummy(L"New");
    });
    TorvanesHelper* helper = AddHelper(file);
    ASSERT_EQ(::LoadReference(helper), 1);
    RefNode* kept = GetRefNodeOf(Find(L"Kept"));
    RefNode* gone = GetRefNodeOf(Find(L"Gone"));
    kept->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    gone->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    UnloadReference(helper);

    ReplaceFile(L"kept.max", changed);
    ASSERT_EQ(::LoadReference(helper), 1);
    EXPECT_EQ(GetRefNodeOf(Find(L"Kept")), kept) << "the record with an override is used again";
    EXPECT_EQ(kept->GetTarget(), Find(L"Kept"));
    EXPECT_NE(GetRefNodeOf(Find(L"Plain")), nullptr);
    EXPECT_NE(GetRefNodeOf(Find(L"New")), nullptr);
    EXPECT_EQ(gone->GetTarget(), nullptr) << "its node did not come back";
    EXPECT_EQ(gone->IsNodeLoaded(), 0);
    EXPECT_EQ(helper->NumRefNodes(), 4) << "the record without overrides was released";
}

// Two nodes named Twin: the load shows one warning, answered with OK, and makes two records with
// different targets under the same name.
TEST_F(LoadReference, TwoMergedNodesOfOneNameGetARecordEach) {
    const WStr file = WriteFile(L"twins.max", [&] {
        Dummy(L"Twin");
        Dummy(L"Twin");
    });
    TorvanesHelper* helper = AddHelper(file);
    // The load warns about the name.
    host::test::QueueDialogAnswer(IDD_DUPLICATED_NAMES,
                                  {{host::ui::DialogAction::Type::Command, IDC_OK}});
    ASSERT_EQ(::LoadReference(helper), 1);
    ASSERT_EQ(host::test::UiRequests(host::ui::RequestKind::Dialog).size(), 1u);
    ASSERT_EQ(helper->NumRefNodes(), 2);
    EXPECT_NE(helper->GetRefNode(0)->GetTarget(), helper->GetRefNode(1)->GetTarget());
    EXPECT_EQ(helper->GetRefNode(0)->GetNodeName(), WStr(L"Twin"));
    EXPECT_EQ(helper->GetRefNode(1)->GetNodeName(), WStr(L"Twin"));
}

// Two merged nodes of one name, told apart here by their user properties; the user changed the
// wire colour of one. Its record finds it again by its order among the nodes of that name, also
// when the other record, which holds nothing, was released; a record that does not know its
// order (from a file that does not keep it) takes the first node of its name.
TEST_F(LoadReference, NodesOfOneNameFindTheirOwnRecords) {
    // The user-property buffers tell the twins apart, since their names are equal.
    const WStr file = WriteFile(L"twins.max", [&] {
        Dummy(L"Twin")->SetUserPropBuffer(WStr(L"first"));
        Dummy(L"Twin")->SetUserPropBuffer(WStr(L"second"));
    });
    const WStr shot = PathOf(L"twins_shot.max");
    constexpr DWORD kColour = 0x000000ff;
    struct Case {
        const char* what;
        const wchar_t* edited;
        bool reopen;
        bool orderUnknown;
        const wchar_t* coloured;
    } cases[] = {
        {"the second, reloaded", L"second", false, false, L"second"},
        {"the second, saved and reopened", L"second", true, false, L"second"},
        {"the first, saved and reopened", L"first", true, false, L"first"},
        {"the second, its order unknown", L"second", false, true, L"first"},
    };
    // Collects the root's direct children named Twin in the root's child order.
    auto twins = [&] {
        std::vector<INode*> nodes;
        INode* root = ip->GetRootNode();
        for (int i = 0; i < root->NumberOfChildren(); ++i)
            if (WStr(root->GetChildNode(i)->GetName()) == WStr(L"Twin"))
                nodes.push_back(root->GetChildNode(i));
        return nodes;
    };
    auto userProps = [](INode* node) {
        WStr text;
        node->GetUserPropBuffer(text);
        return text;
    };
    // The warning is turned off so that no case needs a queued answer; it is turned on again after
    // the loop.
    SetShowDuplicatedNamesWarning(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helper list is emptied along with the scene, so each case works with its own helper
        // only.
        AllHelpers().ZeroCount();
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = AddHelper(file);
        ASSERT_EQ(::LoadReference(helper), 1);
        for (INode* twin : twins())
            if (userProps(twin) == WStr(c.edited)) twin->SetWireColor(kColour);
        // An ordinal of -1 marks the order as unknown; in that case the edited second twin's
        // colour ends up on the first twin.
        if (c.orderUnknown)
            for (int i = 0; i < helper->NumRefNodes(); ++i)
                helper->GetRefNode(i)->SetNodeOrdinal(-1);
        // The reopen cases save the scene, reset it and load it back, so the records are found
        // again after being read from the saved scene rather than by a reload.
        if (c.reopen) {
            ASSERT_TRUE(ip->SaveToFile(shot.data()));
            AllHelpers().ZeroCount();
            ip->ResetScene(TRUE);
            ASSERT_TRUE(ip->LoadFromFile(shot.data()));
        } else {
            ASSERT_EQ(helper->Reload(), 1);
        }
        const std::vector<INode*> nodes = twins();
        ASSERT_EQ(nodes.size(), 2u);
        // Exactly the expected twin has the colour, and the other one does not.
        for (INode* twin : nodes)
            EXPECT_EQ(twin->GetWireColor() == kColour, userProps(twin) == WStr(c.coloured))
                << userProps(twin).str();
    }
    SetShowDuplicatedNamesWarning(1);
}

TEST_F(LoadReference, MergedNodesOfOneNameAskForTheWarningUnlessHiddenOrQuiet) {
    const WStr twins = WriteFile(L"twins.max", [&] {
        Dummy(L"Twin");
        Dummy(L"Twin");
    });
    const WStr single = WriteFile(L"single.max", [&] { Dummy(L"Single"); });
    struct Case {
        const char* what;
        const WStr& file;
        bool hidden;
        bool quiet;
        int warnings;
    } cases[] = {
        {"two of one name", twins, false, false, 1},
        {"the warning hidden", twins, true, false, 0},
        {"the host quiet", twins, false, true, 0},
        {"no two of one name", single, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        SetShowDuplicatedNamesWarning(c.hidden ? 0 : 1);
        ip->SetQuietMode(c.quiet);
        // The helper and its node "Ref" are built by hand here, then given the case's file name.
        auto* helper = new TorvanesHelper(FALSE);
        GetTorvanesHelperDesc()->MakeAutoParamBlocks(helper);
        ip->CreateObjectNode(helper, L"Ref");
        SetHelperParam(helper, kHelperFileName, c.file);
        AnswerWarnings(c.warnings);
        // The count is taken before each load because warnings accumulate across the cases.
        int before = DuplicatedNamesWarnings();
        EXPECT_EQ(::LoadReference(helper), 1);
        EXPECT_EQ(DuplicatedNamesWarnings() - before, c.warnings);
        // Records with overrides wait through a reload: the second node meets the first
        // record with its node back before it finds its own. The same answer.
        for (int i = 0; i < helper->NumRefNodes(); ++i)
            helper->GetRefNode(i)->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
        // The count after the first load; the reload must end with the same number, as the waiting
        // records are bound again and not duplicated.
        const int records = helper->NumRefNodes();
        AnswerWarnings(c.warnings);
        before = DuplicatedNamesWarnings();
        EXPECT_EQ(helper->Reload(), 1);
        EXPECT_EQ(DuplicatedNamesWarnings() - before, c.warnings);
        EXPECT_EQ(helper->NumRefNodes(), records) << "the waiting records were taken again";
        ip->SetQuietMode(FALSE);
    }
    SetShowDuplicatedNamesWarning(1);
}

// Head is a group head that the user deleted by name. After the load Member sits under the scene
// root at its file position (30, 0, 20), Stays is kept, and only those two get records.
TEST_F(LoadReference, NodesTheUserDeletedAreDeletedAgain) {
    const WStr file = WriteFile(L"deleted.max", [&] {
        INode* head = Dummy(L"Head");
        Matrix3 away = TransMatrix(Point3(30.0f, 0.0f, 0.0f));
        head->SetNodeTM(0, away);
        head->SetGroupHead(TRUE);
        INode* member = Dummy(L"Member", head);
        Matrix3 above = TransMatrix(Point3(30.0f, 0.0f, 20.0f));
        member->SetNodeTM(0, above);
        Dummy(L"Stays");
    });
    TorvanesHelper* helper = AddHelper(file);
    // The list of deleted nodes takes heap WStr pointers holding the node names.
    auto* name = new WStr(L"Head");
    helper->EditNodesToDelete().Append(1, &name);
    ASSERT_EQ(::LoadReference(helper), 1);
    EXPECT_EQ(CountNodes(L"Head"), 0);
    ASSERT_EQ(CountNodes(L"Member"), 1);
    EXPECT_TRUE(Find(L"Member")->GetParentNode()->IsRootNode());
    EXPECT_EQ(Find(L"Member")->GetNodeTM(0).GetTrans(), Point3(30.0f, 0.0f, 20.0f))
        << "a child of a deleted node stays where the file puts it";
    EXPECT_EQ(CountNodes(L"Stays"), 1);
    EXPECT_EQ(helper->NumRefNodes(), 2) << "no record for the deleted node";
}

TEST_F(LoadReference, NodesThatRecordsMakeWhileAppliedAreMergedAndHearTheEnd) {
    const WStr file = WriteFile(L"rig.max", [&] {
        Dummy(L"Root");
        Dummy(L"Deleted");
    });
    // The rig runs once plainly and once with its node made inside the merge-suspend
    // notifications.
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "while the host loads something else" : "plain");
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = AddHelper(file);
        ASSERT_EQ(::LoadReference(helper), 1);
        auto* rig = new RigRecord;
        // The rig record is marked modified and attached to Root's record; the reload is then
        // expected to call its Override.
        rig->SetOverriddenState(REFANIM_MODIFIED);
        GetRefNodeOf(Find(L"Root"))->AppendRefAnim(rig);
        auto* name = new WStr(L"Deleted");
        helper->EditNodesToDelete().Append(1, &name);
        rig->hostSuspended = suspended;

        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(rig->calls, (std::vector<std::wstring>{L"override", L"after"}));
        EXPECT_TRUE(rig->deletedNodeGoneAtEnd) << "the end is heard after the deletions";
        INode* made = Find(L"Made");
        ASSERT_NE(made, nullptr);
        RefNode* record = GetRefNodeOf(made);
        if (suspended) {
            EXPECT_EQ(record, nullptr) << "not counted as merged";
        } else {
            ASSERT_NE(record, nullptr) << "counted as merged";
            EXPECT_EQ(record->GetHelper(), helper);
        }

        // Each load starts a new list: a record that does not ask again hears nothing.
        rig->calls.clear();
        // With registration off, the second reload calls Override only, and the helper's list of
        // records to notify is empty after it.
        rig->registers = false;
        ASSERT_EQ(helper->Reload(), 1);
        EXPECT_EQ(rig->calls, std::vector<std::wstring>{L"override"});
        EXPECT_EQ(helper->GetRefAnims().Count(), 0);
    }
}

// The caller suspends the hold before the load. The one pre-delete notification, for "Deleted",
// sees it not suspended, and after the load it is suspended again.
TEST_F(LoadReference, AnUndoSystemTheCallerSuspendedWorksWhileRecordsAreMadeAndIsSuspendedAgain) {
    const WStr file = WriteFile(L"deleted.max", [&] {
        Dummy(L"Stays");
        Dummy(L"Deleted");
    });
    TorvanesHelper* helper = AddHelper(file);
    auto* name = new WStr(L"Deleted");
    helper->EditNodesToDelete().Append(1, &name);
    std::vector<BOOL> seen;
    // A lambda that captures nothing converts to a plain function pointer, as RegisterNotification
    // needs; the vector arrives through the param pointer.
    const auto note = [](void* param, NotifyInfo*) {
        static_cast<std::vector<BOOL>*>(param)->push_back(theHold.IsSuspended());
    };
    RegisterNotification(note, &seen, NOTIFY_SCENE_PRE_DELETED_NODE);
    theHold.Suspend();
    EXPECT_EQ(::LoadReference(helper), 1);
    EXPECT_TRUE(theHold.IsSuspended());
    theHold.Resume();
    UnRegisterNotification(note, &seen, NOTIFY_SCENE_PRE_DELETED_NODE);
    EXPECT_EQ(seen, std::vector<BOOL>{FALSE}) << "the deletion of the user's deleted node";
}

// A render in progress or a network render server chooses by the render-proxy switch, and
// otherwise the viewport-proxy switch decides. In the fourth case the render proxy is off, so Main
// is merged even though the viewport proxy is on.
TEST_F(LoadReference, TheRenderAndTheNetworkServerUseTheRenderProxy) {
    const WStr main = WriteFile(L"main.max", [&] { Dummy(L"Main"); });
    const WStr proxy = WriteFile(L"proxy.max", [&] { Dummy(L"Proxy"); });
    struct Case {
        const char* what;
        int rendering;
        BOOL server;
        int viewportProxy;
        int renderProxy;
        const wchar_t* expected;
    } cases[] = {
        {"viewport", 0, FALSE, 0, 1, L"Main"},
        {"viewport with its proxy", 0, FALSE, 1, 0, L"Proxy"},
        {"rendering", 1, FALSE, 0, 1, L"Proxy"},
        {"rendering without the render proxy", 1, FALSE, 1, 0, L"Main"},
        {"network server", 0, TRUE, 0, 1, L"Proxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = AddHelper(main);
        SetHelperParam(helper, kHelperProxyFileName, proxy);
        SetHelperParam(helper, kHelperUseProxyInViewport, c.viewportProxy);
        SetHelperParam(helper, kHelperUseProxyInRender, c.renderProxy);
        SetRenderInProgress(c.rendering);
        ip->SetNetworkRenderServer(c.server);
        ASSERT_EQ(::LoadReference(helper), 1);
        EXPECT_EQ(CountNodes(c.expected), 1);
        // Only one of the two files is merged in each case.
        EXPECT_EQ(CountNodes(L"Main") + CountNodes(L"Proxy"), 1);
        // Resets the render and server state so the next case starts from a viewport load.
        SetRenderInProgress(0);
        ip->SetNetworkRenderServer(FALSE);
    }
}

// With timing on, the listener gets a merge time line and, after it, an initialization time line;
// the second search starts at the first line's position to check their order.
TEST_F(LoadReference, TimingLinesWhenAskedFor) {
    const WStr file = BoxFile();
    SetPrintTimes(1);
    TorvanesHelper* helper = AddHelper(file);
    ASSERT_EQ(::LoadReference(helper), 1);
    const std::size_t merge = listener.find(L"\nQZ Merge Time: ");
    ASSERT_NE(merge, std::wstring::npos) << listener;
    EXPECT_NE(listener.find(L"\nQZ Initialization Time: ", merge), std::wstring::npos) << listener;
}

// The scene already holds Wood and Wood001, so the merged Wood is named Wood002. Its record keeps
// the file's name and the local name, and sets the material-name override bit.
TEST_F(LoadReference, AClashingMaterialNameIsNumberedAndItsRecordHearsIt) {
    const WStr file = WriteFile(L"wood.max", [&] { Dummy(L"Box")->SetMtl(Material(L"Wood")); });
    Mtl* wood = Material(L"Wood");
    Mtl* wood001 = Material(L"Wood001");
    Dummy(L"Table")->SetMtl(wood);
    Dummy(L"Chair")->SetMtl(wood001);
    host::GetSceneMtls()->Add(wood);
    host::GetSceneMtls()->Add(wood001);
    TorvanesHelper* helper = AddHelper(file);
    ASSERT_EQ(::LoadReference(helper), 1);
    Mtl* merged = Find(L"Box")->GetMtl();
    EXPECT_EQ(merged->GetName(), WStr(L"Wood002"));
    EXPECT_GE(host::GetSceneMtls()->FindMtl(merged), 0);
    RefMaterial* record = helper->GetRefMaterial(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetMaterialName(), WStr(L"Wood"));
    EXPECT_EQ(record->GetLocalName(), WStr(L"Wood002"));
    EXPECT_TRUE(record->GetOverrideWord() & OvrMtlName);
}

// Records find their materials again by the name in the file, in slot order: of two merged
// materials of one name each record takes its own, and a material the file gained gets a new
// record.
TEST_F(LoadReference, MaterialsOfOneNameKeepTheirRecordsInOrderAcrossReloads) {
    // A and B share the name Stone, C has Wood, and the second version adds D with another Stone.
    const std::vector<const wchar_t*> nodes{L"A", L"B", L"C"};
    auto write = [&](const std::wstring& name, bool withD) {
        return WriteFile(name, [&] {
            Dummy(L"A")->SetMtl(Material(L"Stone"));
            Dummy(L"B")->SetMtl(Material(L"Stone"));
            Dummy(L"C")->SetMtl(Material(L"Wood"));
            if (withD) Dummy(L"D")->SetMtl(Material(L"Stone"));
        });
    };
    const WStr file = write(L"stone.max", false);
    const WStr gained = write(L"stone_d.max", true);
    TorvanesHelper* helper = AddHelper(file);
    ASSERT_EQ(::LoadReference(helper), 1);
    ASSERT_EQ(helper->NumRefMaterials(), 3);
    // Each node's material gets a distinct local name, so a record that bound the other Stone
    // would show up as a wrong name.
    const std::vector<const wchar_t*> local{L"First", L"Second", L"Third"};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        Find(nodes[i])->GetMtl()->SetName(local[i]);

    for (bool withD : {false, true}) {
        SCOPED_TRACE(withD);
        if (withD) ReplaceFile(L"stone.max", gained);
        ASSERT_EQ(helper->Reload(), 1);
        ASSERT_EQ(helper->NumRefMaterials(), withD ? 4 : 3);
        // After each reload node i still shows its local name, and record i targets node i's
        // material, so the slot order follows the order in the file.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Mtl* material = Find(nodes[i])->GetMtl();
            EXPECT_EQ(material->GetName(), WStr(local[i])) << nodes[i];
            EXPECT_EQ(helper->GetRefMaterial(static_cast<int>(i))->GetTarget(), material)
                << nodes[i];
        }
        if (withD) {
            // The fourth record belongs to D's new Stone and keeps the file's name.
            RefMaterial* added = helper->GetRefMaterial(3);
            EXPECT_EQ(added->GetTarget(), Find(L"D")->GetMtl());
            EXPECT_EQ(added->GetMaterialName(), WStr(L"Stone"));
        }
    }
}

// ---- Nested references ----

TEST_F(LoadReference, ANestedReferenceBecomesPartOfTheOuterOne) {
    // The outer file holds a helper named "Nested" that references the inner file.
    const WStr inner = WriteFile(L"inner.max", [&] { Dummy(L"InnerBox"); });
    const WStr outer = WriteFile(L"outer.max", [&] {
        Dummy(L"OuterBox");
        AddHelper(inner, L"Nested");
    });
    for (bool option : {true, false}) {
        SCOPED_TRACE(option);
        host::test::ResetSceneForTest();
        ip->GetLayerManager()->SetDuplicateLayerWithoutSameHierarchyOnMerge(option);
        TorvanesHelper* helper = AddHelper(outer);
        // For both values of the layer option, the nested helper node is gone. InnerBox and
        // OuterBox exist once each, and InnerBox's record belongs to the outer helper, which holds
        // 2 records. The option and the empty stack are restored.
        ASSERT_EQ(::LoadReference(helper), 1);
        EXPECT_EQ(CountNodes(L"Nested"), 0) << "the nested helper is merged into this one";
        ASSERT_EQ(CountNodes(L"InnerBox"), 1);
        EXPECT_EQ(CountNodes(L"OuterBox"), 1);
        RefNode* record = GetRefNodeOf(Find(L"InnerBox"));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetHelper(), helper);
        EXPECT_EQ(helper->NumRefNodes(), 2);
        EXPECT_EQ(LayerMergeOption(), option);
        EXPECT_EQ(LoadingFilesStack().Count(), 0);
    }
}

TEST_F(LoadReference, AFileThatContainsItselfIsRefusedOnceWithoutALoop) {
    const WStr file = PathOf(L"loop.max");
    // Written under another name and renamed: a save under the name of a file the scene
    // references (missing or not) is refused.
    WriteFile(L"loop-made.max", [&] {
        Dummy(L"LoopBox");
        AddHelper(file, L"Again");
    });
    std::filesystem::rename(host::ToNativePath(PathOf(L"loop-made.max").str()),
                            host::ToNativePath(file.str()));
    // The outer load still returns 1: its own node LoopBox is merged once, the inner
    // self-reference is refused with one message box, answered OK, and the loading stack ends
    // empty.
    TorvanesHelper* helper = AddHelper(file);
    host::test::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(::LoadReference(helper), 1);
    EXPECT_EQ(host::test::UiRequests(host::ui::RequestKind::MessageBox).size(), 1u);
    EXPECT_EQ(CountNodes(L"LoopBox"), 1);
    EXPECT_EQ(LoadingFilesStack().Count(), 0);
}

} // namespace
