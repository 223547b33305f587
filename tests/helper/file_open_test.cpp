// The decision on the helpers that a file brought in: load what was saved without content,
// reload persisted content by its policy and the file's time, leave overlay references of
// referenced files alone, and handle the queue of such helpers once.

#include <gtest/gtest.h>

#include "core/codes.h"
#include "helper/TorvanesHelper.h"
#include "helper/fileopen.h"
#include "helper/helperlists.h"
#include "helper/loadreference.h"
#include "reference_fixture.h"
#include "sdk/assetuser.h"
#include "sdk/filetime.h"
#include "sdk/notify.h"
#include "sdk/scenehost.h"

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
        SetParam(helper, kHelperPersistRef, 1);
        SetParam(helper, kHelperPersistReloadType, reloadType);
        EXPECT_EQ(LoadReference(helper), 1);
        helper->SetLoaded(0);
        return helper;
    }
};

TEST_F(FileOpen, PersistedContentIsReloadedByItsPolicy) {
    const WStr file = BoxFile();
    const FILETIME written = host::FileTimeOf(host::FileLastWriteTime(file.str()));
    const FILETIME other = host::FileTimeOf(host::TicksOf(written) + 1);
    struct Case {
        const char* what;
        int reloadType;
        FILETIME stored;
        bool fileThere;
        bool reloads;
    } cases[] = {
        {"always, file there", 0, written, true, true},
        {"always, file missing", 0, written, false, false},
        {"if changed, unchanged", 1, written, true, false},
        {"if changed, changed", 1, other, true, true},
        {"if changed, time never stored", 1, FILETIME{}, true, true},
        {"if changed, file missing and time stored", 1, written, false, true},
        {"manually", 2, other, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::test::ResetSceneForTest();
        TorvanesHelper* helper = PersistedHelper(file, c.reloadType);
        helper->SetFileTime(c.stored);
        if (!c.fileThere) SetParam(helper, kHelperFileName, PathOf(L"missing.max"));
        ClearNotifications();
        DecideOnFileOpen(helper);
        EXPECT_EQ(Broadcasts(UnloadBeginNotification), c.reloads ? 1 : 0);
        EXPECT_EQ(Broadcasts(LoadBeginNotification), c.reloads ? 1 : 0);
        if (c.reloads) continue;
        // The content saved with the scene stays and counts as loaded: switching the
        // reference on again cannot bring in a second copy.
        EXPECT_EQ(helper->IsLoaded(), 1);
        EXPECT_EQ(LoadReference(helper), 0);
        EXPECT_EQ(CountNodes(L"Box"), 1);
    }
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
    SetParam(overlay, kHelperOverlay, 1);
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
    SetParam(helper, kHelperOverlay, 1);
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
