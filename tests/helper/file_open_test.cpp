// The decision on the helpers that a file brought in: load what was saved without content,
// reload persisted content by its policy and the file's time, leave overlay references of
// referenced files alone, and handle the queue of such helpers once.

#include <gtest/gtest.h>

#include "core/codes.h"
#include "helper/TorvanesHelper.h"
#include "helper/fileopen.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "records/RefNode.h"
#include "reference_fixture.h"
#include "sdk/assetuser.h"
#include "sdk/filetime.h"
#include "sdk/notify.h"
#include "sdk/paths.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"

#include <cstdio>

namespace {

using reftest::ReferenceTest;

class FileOpen : public ReferenceTest {
protected:
    WStr BoxFile() {
        return WriteFile(L"box.max", [&] { Dummy(L"Box"); });
    }
    // A helper as a file with its content left it: content in the scene, not loaded.
    TorvanesHelper* PersistedHelper(const WStr& file, int reloadType) {
        TorvanesHelper* helper = AddHelper(file);
        SetHelperParam(helper, kHelperPersistRef, 1);
        SetHelperParam(helper, kHelperPersistReloadType, reloadType);
        EXPECT_EQ(LoadReference(helper), 1);
        helper->SetLoaded(0);
        return helper;
    }
};

TEST_F(FileOpen, PersistedContentIsReloadedByItsPolicy) {
    const WStr file = BoxFile();
    const WStr garbage = WriteGarbage(L"garbage.max");
    const WStr missing = PathOf(L"missing.max");
    const FILETIME written = host::FileTimeOf(host::FileLastWriteTime(file.str()));
    const FILETIME other = host::FileTimeOf(host::TicksOf(written) + 1);
    // A file that is missing or reads as no scene keeps the content saved with the scene, and
    // the reference names the file; a reload would unload it and merge nothing.
    struct Case {
        const char* what;
        int reloadType;
        FILETIME stored;
        WStr inUse;
        bool reloads;
        bool reported;
    } cases[] = {
        {"always, file there", 0, written, file, true, false},
        {"always, file missing", 0, written, missing, false, true},
        {"always, file no scene", 0, written, garbage, false, true},
        {"if changed, unchanged", 1, written, file, false, false},
        {"if changed, changed", 1, other, file, true, false},
        {"if changed, time never stored", 1, FILETIME{}, file, true, false},
        {"if changed, file missing and time stored", 1, written, missing, false, true},
        {"if changed, file missing and time never stored", 1, FILETIME{}, missing, false, true},
        {"if changed, file changed into no scene", 1, other, garbage, false, true},
        {"manually", 2, other, file, false, false},
        {"manually, file missing", 2, other, missing, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = PersistedHelper(file, c.reloadType);
        helper->SetFileTime(c.stored);
        SetHelperParam(helper, kHelperFileName, c.inUse);
        ClearNotifications();
        listener.clear();
        ip->RemoveTempPrompt(); // the last case's "Reload Successful"
        DecideOnFileOpen(helper);
        EXPECT_EQ(Broadcasts(UnloadBeginNotification), c.reloads ? 1 : 0);
        EXPECT_EQ(Broadcasts(LoadBeginNotification), c.reloads ? 1 : 0);
        const std::wstring report = L"Torvanes: the file " + c.inUse.str() +
                                    L" could not be merged" +
                                    (c.inUse == missing ? L": not found" : L"");
        EXPECT_EQ(listener.find(report) != std::wstring::npos, c.reported) << listener;
        if (c.reported) {
            EXPECT_EQ(host::test::PromptLine(), report);
        }
        if (c.reloads) continue;
        // The content saved with the scene stays and counts as loaded: switching the
        // reference on again cannot bring in a second copy.
        EXPECT_EQ(helper->IsLoaded(), 1);
        EXPECT_EQ(LoadReference(helper), 0);
        EXPECT_EQ(CountNodes(L"Box"), 1);
        EXPECT_TRUE(host::test::UiRequests(host::ui::RequestKind::MessageBox).empty());
        EXPECT_TRUE(host::test::UiRequests(host::ui::RequestKind::Dialog).empty());
    }
}

TEST_F(FileOpen, PersistedContentKeptWithoutItsFileReloadsOnceTheFileIsBack) {
    const WStr file = BoxFile();
    TorvanesHelper* helper = PersistedHelper(file, 1);
    RefNode* box = GetRefNodeOf(Find(L"Box"));
    ASSERT_NE(box, nullptr);
    box->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    const WStr away = PathOf(L"away.max");
    ASSERT_EQ(
        std::rename(host::ToNativePath(file.str()).c_str(), host::ToNativePath(away.str()).c_str()),
        0);
    DecideOnFileOpen(helper);
    EXPECT_EQ(CountNodes(L"Box"), 1) << "the content saved with the scene stays";

    ASSERT_EQ(
        std::rename(host::ToNativePath(away.str()).c_str(), host::ToNativePath(file.str()).c_str()),
        0);
    ClearNotifications();
    helper->Reload();
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 1);
    EXPECT_EQ(CountNodes(L"Box"), 1);
    EXPECT_EQ(helper->NumRefNodes(), 1);
    EXPECT_EQ(GetRefNodeOf(Find(L"Box")), box) << "the record with its override found its node";
}

TEST_F(FileOpen, ContentSavedWithoutTheReferenceIsLoaded) {
    const WStr file = BoxFile();
    TorvanesHelper* helper = AddHelper(file);
    DecideOnFileOpen(helper);
    EXPECT_EQ(helper->IsLoaded(), 1);
    EXPECT_EQ(CountNodes(L"Box"), 1);
}

TEST_F(FileOpen, OverlayReferencesOfAReferencedFileAreNotCarriedIn) {
    const WStr file = BoxFile();
    TorvanesHelper* plain = AddHelper(file, L"Plain");
    TorvanesHelper* overlay = AddHelper(file, L"Overlay");
    SetHelperParam(overlay, kHelperOverlay, 1);
    EXPECT_TRUE(ShouldLoad(plain));
    EXPECT_TRUE(ShouldLoad(overlay)) << "an overlay of the open scene itself";

    auto* outer = new WStr(PathOf(L"outer.max"));
    LoadingFilesStack().Append(1, &outer);
    EXPECT_TRUE(ShouldLoad(plain));
    EXPECT_FALSE(ShouldLoad(overlay)) << "an overlay that came with a referenced file";
    DecideOnFileOpen(overlay);
    EXPECT_EQ(overlay->IsLoaded(), 0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
    ClearStringTab(LoadingFilesStack());

    // An overlay below another scene root belongs to no open scene of its own.
    INode* root = ip->GetRootNode();
    ASSERT_TRUE(root->AddNewXRefFile(MaxSDK::AssetManagement::AssetUser(
                                         PathOf(L"entry.max"), MaxSDK::AssetManagement::kXRefAsset),
                                     FALSE, TRUE));
    root->GetXRefTree(root->GetXRefFileCount() - 1)->AttachChild(Find(L"Overlay"), FALSE);
    EXPECT_FALSE(ShouldLoad(overlay));
}

TEST_F(FileOpen, APersistedOverlayOfAReferencedFileIsUnloaded) {
    const WStr file = BoxFile();
    TorvanesHelper* helper = PersistedHelper(file, 0);
    SetHelperParam(helper, kHelperOverlay, 1);
    auto* outer = new WStr(PathOf(L"outer.max"));
    LoadingFilesStack().Append(1, &outer);
    ClearNotifications();
    DecideOnFileOpen(helper);
    EXPECT_EQ(Broadcasts(UnloadBeginNotification), 1);
    EXPECT_EQ(Broadcasts(LoadBeginNotification), 0);
    EXPECT_EQ(CountNodes(L"Box"), 0);
}

TEST_F(FileOpen, TheQueueIsDecidedOnceInOneBracket) {
    const WStr file = BoxFile();
    Tab<TorvanesHelper*> queued;
    for (const wchar_t* name : {L"First", L"Second", L"Third"}) {
        TorvanesHelper* helper = AddHelper(file, name);
        queued.Append(1, &helper);
    }
    PendingHelpers() = queued;
    RegisterNotification(&ProcessPendingHelpers, nullptr, NOTIFY_FILE_POST_OPEN);
    RegisterNotification(&ProcessPendingHelpers, nullptr, PostMergeNotification);
    ClearNotifications();
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    EXPECT_EQ(PendingHelpers().Count(), 0);
    for (int i = 0; i < queued.Count(); ++i)
        EXPECT_EQ(queued[i]->IsLoaded(), 1) << i;
    EXPECT_EQ(CountNodes(L"Box"), 3);
    EXPECT_EQ(Broadcasts(OperationBeginNotification), 1);
    EXPECT_EQ(Broadcasts(OperationEndNotification), 1);

    // Whichever notification came first, the other finds nothing to do.
    ClearNotifications();
    BroadcastNotification(PostMergeNotification);
    EXPECT_EQ(Broadcasts(OperationBeginNotification), 0);
}

TEST_F(FileOpen, AHelperGoneBeforeThePassIsSkipped) {
    const WStr file = BoxFile();
    TorvanesHelper* kept = AddHelper(file, L"Kept");
    TorvanesHelper* gone = AddHelper(file, L"Gone");
    PendingHelpers().Append(1, &kept);
    PendingHelpers().Append(1, &gone);
    ip->DeleteNode(Find(L"Gone"));
    ProcessPendingHelpers(nullptr, nullptr);
    EXPECT_EQ(kept->IsLoaded(), 1);
    EXPECT_EQ(CountNodes(L"Box"), 1);
}

} // namespace
