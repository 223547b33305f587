// Save, open, merge, save-nodes, reset and new scene on the stand-in's scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/files/fileitems.h"
#include "host/files/scenefiles.h"
#include "sdk/assetuser.h"
#include "sdk/hold.h"
#include "sdk/layer.h"
#include "sdk/mtl.h"
#include "sdk/namedsel.h"
#include "sdk/notifycodes.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"

namespace {

using filetest::DescribeScene;
using filetest::Item;
using filetest::ReadBytes;
using filetest::SceneNodes;
using filetest::WriteBytes;

class SceneFiles : public filetest::SceneFileTest {
protected:
    // a { b { c } } d, layers "Props" (in "World"), node d hidden on "Props", a set, an
    // external-reference entry and an item among the render effects that references b.
    void BuildScene() {
        a = MakeNode(L"a");
        b = MakeNode(L"b", a);
        c = MakeNode(L"c", b);
        d = MakeNode(L"d");
        d->SetWireColor(0x00112233);
        d->Hide(TRUE);
        ILayerManager* layers = ip->GetLayerManager();
        ILayer* world = layers->CreateLayer(L"World");
        ILayer* props = layers->CreateLayer(L"Props");
        props->SetParentLayer(world);
        props->AddToLayer(d);
        layers->SetCurrentLayer(L"Props");
        INodeTab members;
        members.AppendNode(c);
        members.AppendNode(a);
        INamedSelectionSetManager::GetInstance()->AddNewNamedSelSet(members, L"picked");
        ip->GetRootNode()->AddNewXRefFile(
            MaxSDK::AssetManagement::AssetUser(L"missing/QZTXR",
                                               MaxSDK::AssetManagement::kXRefAsset),
            FALSE, TRUE);
        record = new Item(7);
        record->Link({b});
        ip->AddEffect(record);
    }

    INode* a = nullptr;
    INode* b = nullptr;
    INode* c = nullptr;
    INode* d = nullptr;
    Item* record = nullptr;
};

TEST_F(SceneFiles, RoundTripOfHierarchyLayersSetsEntriesAndEffects) {
    BuildScene();
    const std::wstring before = DescribeScene();
    const std::wstring path = PathOf(L"scene.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str())) << host::LastSceneFileError().data();
    ip->ResetScene(TRUE);
    ASSERT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    EXPECT_EQ(DescribeScene(), before);
    INode* d2 = ip->GetINodeByName(L"d");
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->GetWireColor(), 0x00112233u);
    // The record among the effects references the loaded b.
    ASSERT_EQ(ip->NumEffects(), 1);
    auto* record2 = dynamic_cast<Item*>(ip->GetEffect(0));
    ASSERT_NE(record2, nullptr);
    EXPECT_EQ(record2->value, 7);
    EXPECT_EQ(record2->GetReference(0), ip->GetINodeByName(L"b"));
    EXPECT_EQ(ip->GetCurFilePath(), WStr(path));
    EXPECT_FALSE(ip->IsSceneSaveRequired());

    // Saving the loaded scene again writes the same file.
    const std::wstring again = PathOf(L"again.tvh");
    ASSERT_TRUE(ip->SaveToFile(again.c_str()));
    EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}

// ---- Notifications ----------------------------------------------------------------------

struct Observed {
    std::vector<int> codes;
    int openKind = -1;
    std::wstring savedName;
    bool saveRequiredAt14 = true;
    // The file that 14 names as written; "-" when it names none.
    std::wstring writtenName = L"unset";
};

void Observe(void* param, NotifyInfo* info) {
    auto* o = static_cast<Observed*>(param);
    o->codes.push_back(info->intcode);
    if (info->intcode == NOTIFY_FILE_PRE_OPEN) o->openKind = *static_cast<int*>(info->callParam);
    if (info->intcode == NOTIFY_FILE_PRE_SAVE)
        o->savedName = static_cast<const wchar_t*>(info->callParam);
    if (info->intcode == NOTIFY_FILE_POST_SAVE) {
        o->saveRequiredAt14 = GetCOREInterface()->IsSceneSaveRequired() != FALSE;
        o->writtenName = info->callParam ? static_cast<const wchar_t*>(info->callParam) : L"-";
    }
}

struct PairCase {
    const char* name;
    std::function<BOOL(SceneFiles&)> run;
    std::vector<int> codes;
    bool succeeds;
};

class NotificationPairs : public SceneFiles, public ::testing::WithParamInterface<PairCase> {};

TEST_P(NotificationPairs, PreAlwaysFollowedByPost) {
    MakeNode(L"n");
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"good.tvh").c_str()));
    filetest::WriteBytes(PathOf(L"garbage.tvh"), {'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e'});
    Observed seen;
    filetest::Registration watch(
        Observe, &seen,
        {NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE});

    EXPECT_EQ(GetParam().run(*this) != FALSE, GetParam().succeeds);
    EXPECT_EQ(seen.codes, GetParam().codes);
    EXPECT_EQ(host::LastSceneFileError().isNull(), GetParam().succeeds);
    // A save's post-save names the file it wrote, and no file when it wrote none.
    if (seen.codes == std::vector<int>{NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE}) {
        EXPECT_EQ(seen.writtenName, GetParam().succeeds ? seen.savedName : L"-");
    }
}

const std::vector<int> kOpen = {NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN};
const std::vector<int> kSave = {NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE};

INSTANTIATE_TEST_SUITE_P(
    Table, NotificationPairs,
    ::testing::Values(
        PairCase{"Save", [](SceneFiles& t) { return t.ip->SaveToFile(t.PathOf(L"s.tvh").c_str()); },
                 kSave, true},
        PairCase{"SaveIntoMissingFolder",
                 [](SceneFiles& t) { return t.ip->SaveToFile(t.PathOf(L"no/such/s.tvh").c_str()); },
                 kSave, false},
        PairCase{"SaveWithoutName", [](SceneFiles& t) { return t.ip->SaveToFile(L""); }, kSave,
                 false},
        PairCase{"SaveNodes",
                 [](SceneFiles& t) {
                     INodeTab nodes;
                     nodes.AppendNode(t.ip->GetINodeByName(L"n"));
                     return t.ip->SaveNodes(&nodes, t.PathOf(L"n.tvh").c_str());
                 },
                 kSave, true},
        PairCase{"SaveNodesIntoMissingFolder",
                 [](SceneFiles& t) {
                     INodeTab nodes;
                     return t.ip->SaveNodes(&nodes, t.PathOf(L"no/n.tvh").c_str());
                 },
                 kSave, false},
        PairCase{"Open",
                 [](SceneFiles& t) { return t.ip->LoadFromFile(t.PathOf(L"good.tvh").c_str()); },
                 kOpen, true},
        PairCase{"OpenMissingFile",
                 [](SceneFiles& t) { return t.ip->LoadFromFile(t.PathOf(L"none.tvh").c_str()); },
                 kOpen, false},
        PairCase{"OpenAFolder",
                 [](SceneFiles& t) { return t.ip->LoadFromFile(t.PathOf(L"").c_str()); }, kOpen,
                 false},
        PairCase{"OpenGarbage",
                 [](SceneFiles& t) { return t.ip->LoadFromFile(t.PathOf(L"garbage.tvh").c_str()); },
                 kOpen, false},
        PairCase{"MergeMissingFile",
                 [](SceneFiles& t) { return t.ip->MergeFromFile(t.PathOf(L"none.tvh").c_str()); },
                 {},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFiles, SaveAnnouncesTheFileAndClearsTheSaveRequiredFlagBefore14) {
    MakeNode(L"n");
    ASSERT_TRUE(ip->IsSceneSaveRequired());
    Observed seen;
    filetest::Registration watch(Observe, &seen, {NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE});
    // A post-save handler that changes the scene leaves it marked changed.
    auto changeAfterSave = [](void*, NotifyInfo*) {
        GetCOREInterface()->SetSaveRequiredFlag(TRUE);
    };
    filetest::Registration change(changeAfterSave, nullptr, {NOTIFY_FILE_POST_SAVE});

    std::filesystem::create_directory(std::filesystem::path(PathOf(L"dir")));
    ASSERT_TRUE(ip->SaveToFile((PathOf(L"dir") + L"\\..\\s.tvh").c_str()));
    EXPECT_EQ(seen.savedName, PathOf(L"dir") + L"/../s.tvh");
    EXPECT_FALSE(seen.saveRequiredAt14);
    EXPECT_TRUE(ip->IsSceneSaveRequired());
    EXPECT_EQ(ip->GetCurFilePath(), WStr(PathOf(L"dir") + L"/../s.tvh"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(PathOf(L"s.tvh"))));
}

TEST_F(SceneFiles, OpenAnnouncesAnOrdinaryOpenAndEachNodeWithoutDeletions) {
    BuildScene();
    const std::wstring path = PathOf(L"s.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    Observed seen;
    filetest::Registration watch(Observe, &seen, {NOTIFY_FILE_PRE_OPEN});
    theHold.Begin();
    MakeNode(L"undoable");
    theHold.Accept(L"make");
    ASSERT_EQ(host::test::UndoEntryCount(), 1);
    host::test::ClearNotificationLog();

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    EXPECT_EQ(seen.openKind, 0);
    // 67 once per loaded node, after the pre-open and before the post-open; no 68/69.
    EXPECT_EQ(Logged({NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_NODE_CREATED,
                      NOTIFY_SCENE_PRE_DELETED_NODE, NOTIFY_SCENE_POST_DELETED_NODE}),
              (std::vector<int>{9, 67, 67, 67, 67, 10}));
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
    EXPECT_EQ(ip->GetINodeByName(L"undoable"), nullptr);
}

TEST_F(SceneFiles, ResetAndNewEmptyTheSceneBetweenTheirNotifications) {
    struct Case {
        std::function<void(Interface*)> run;
        std::vector<int> codes;
    };
    for (const Case& c : {Case{[](Interface* i) { i->ResetScene(TRUE); },
                               {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET}},
                          Case{[](Interface* i) { i->NewScene(); },
                               {NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_POST_NEW}}}) {
        host::test::ResetSceneForTest();
        BuildScene();
        ASSERT_TRUE(ip->SaveToFile(PathOf(L"s.tvh").c_str()));
        ip->SetSaveRequiredFlag(TRUE);
        theHold.Begin();
        MakeNode(L"undoable");
        theHold.Accept(L"make");
        ASSERT_EQ(host::test::UndoEntryCount(), 1);
        host::test::ClearNotificationLog();
        // Each handler sees the scene as it is at its notification.
        static int nodesAtPre, nodesAtPost;
        nodesAtPre = nodesAtPost = -1;
        auto count = [](void* which, NotifyInfo*) {
            *static_cast<int*>(which) = GetCOREInterface()->GetRootNode()->NumberOfChildren();
        };
        {
            filetest::Registration pre(count, &nodesAtPre, {c.codes[0]});
            filetest::Registration post(count, &nodesAtPost, {c.codes[1]});
            c.run(ip);
        }

        EXPECT_EQ(Logged({c.codes[0], c.codes[1], NOTIFY_SCENE_PRE_DELETED_NODE,
                          NOTIFY_SCENE_POST_DELETED_NODE}),
                  c.codes);
        EXPECT_EQ(nodesAtPre, 3);
        EXPECT_EQ(nodesAtPost, 0);
        EXPECT_EQ(ip->GetCurFilePath(), WStr());
        EXPECT_EQ(host::test::UndoEntryCount(), 0);
        EXPECT_FALSE(ip->IsSceneSaveRequired());
        EXPECT_EQ(DescribeScene(), L"layer 0\ncurrent 0\neffects 0\n");
        EXPECT_EQ(host::GetSceneMtls()->Count(), 0);
    }
}

// ---- Merge ------------------------------------------------------------------------------

struct MergeWatch {
    int created = 0;
    int nodesAtPostMerge = -1;
    int postMerges = 0;
    std::wstring nested; // a file the first post-merge handler merges
};

void WatchMerge(void* param, NotifyInfo* info) {
    auto* w = static_cast<MergeWatch*>(param);
    if (info->intcode == NOTIFY_NODE_CREATED) ++w->created;
    if (info->intcode != NOTIFY_FILE_POST_MERGE) return;
    if (++w->postMerges == 1) {
        w->nodesAtPostMerge = GetCOREInterface()->GetRootNode()->NumberOfChildren();
        if (!w->nested.empty()) GetCOREInterface()->MergeFromFile(w->nested.c_str(), TRUE);
    }
}

TEST_F(SceneFiles, MergeKeepsDuplicateNamesUnderTheRootAndAnnouncesBeforeReturning) {
    INode* a = MakeNode(L"a");
    MakeNode(L"b", a);
    MakeNode(L"c");
    const std::wstring path = PathOf(L"m.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);
    INode* mine = MakeNode(L"a");
    MakeNode(L"b", mine);
    ip->SetSaveRequiredFlag(FALSE);
    theHold.Begin();
    mine->SetName(L"renamed");
    mine->SetName(L"a");
    theHold.Accept(L"rename");

    MergeWatch watch;
    filetest::Registration registered(WatchMerge, &watch,
                                      {NOTIFY_NODE_CREATED, NOTIFY_FILE_POST_MERGE});
    const std::wstring before = ip->GetCurFilePath().str();
    ASSERT_TRUE(ip->MergeFromFile(path.c_str(), TRUE, FALSE, FALSE, 1, nullptr, 1000, 0, FALSE, 0));

    EXPECT_EQ(DescribeScene(), L"a:Dummy[0]\n  b:Dummy[0]\n"
                               L"a:Dummy[0]\n  b:Dummy[0]\n"
                               L"c:Dummy[0]\n"
                               L"layer 0\ncurrent 0\neffects 0\n");
    EXPECT_EQ(ip->GetINodeByName(L"a"), mine); // the scene's own node is still found first
    EXPECT_EQ(watch.created, 3);
    EXPECT_EQ(watch.postMerges, 1);
    EXPECT_EQ(watch.nodesAtPostMerge, 3);
    EXPECT_EQ(host::test::UndoEntryCount(), 0);
    EXPECT_TRUE(ip->IsSceneSaveRequired());
    EXPECT_EQ(ip->GetCurFilePath().str(), before);
}

TEST_F(SceneFiles, APostMergeHandlerMayMergeAgain) {
    MakeNode(L"outer");
    const std::wstring outer = PathOf(L"outer.tvh");
    ASSERT_TRUE(ip->SaveToFile(outer.c_str()));
    ip->ResetScene(TRUE);
    MakeNode(L"inner");
    const std::wstring inner = PathOf(L"inner.tvh");
    ASSERT_TRUE(ip->SaveToFile(inner.c_str()));
    ip->ResetScene(TRUE);

    MergeWatch watch;
    watch.nested = inner;
    {
        filetest::Registration registered(WatchMerge, &watch, {NOTIFY_FILE_POST_MERGE});
        ASSERT_TRUE(ip->MergeFromFile(outer.c_str(), TRUE));
    }
    EXPECT_EQ(watch.postMerges, 2);
    EXPECT_EQ(watch.nodesAtPostMerge, 1);
    EXPECT_NE(ip->GetINodeByName(L"outer"), nullptr);
    EXPECT_NE(ip->GetINodeByName(L"inner"), nullptr);
}

TEST_F(SceneFiles, MergeRejectsActionsItDoesNotImplement) {
    MakeNode(L"n");
    const std::wstring path = PathOf(L"m.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    const std::wstring before = DescribeScene();
    Tab<WStr> names;
    EXPECT_FALSE(ip->MergeFromFile(path.c_str(), TRUE, FALSE, FALSE, 4));
    EXPECT_FALSE(ip->MergeFromFile(path.c_str(), TRUE, FALSE, FALSE, 1, nullptr, 3));
    EXPECT_EQ(DescribeScene(), before);
    // An empty name list merges nothing.
    EXPECT_TRUE(ip->MergeFromFile(path.c_str(), TRUE, FALSE, FALSE, 1, &names));
    EXPECT_EQ(DescribeScene(), before);
}

TEST_F(SceneFiles, MergeCanSelectTheMergedNodes) {
    MakeNode(L"m1");
    MakeNode(L"m2");
    const std::wstring path = PathOf(L"m.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);
    ip->SelectNode(MakeNode(L"own"));
    ASSERT_TRUE(ip->MergeFromFile(path.c_str(), TRUE, TRUE));
    ASSERT_EQ(ip->GetSelNodeCount(), 2);
    EXPECT_STREQ(ip->GetSelNode(0)->GetName(), L"m1");
    EXPECT_STREQ(ip->GetSelNode(1)->GetName(), L"m2");
}

// Layers of a merged file: joined by name, or (with the manager's option) only when the
// parents' names match too, else made anew with a "001" suffix.
struct LayerMergeCase {
    const char* name;
    bool sameHierarchyOption;
    const wchar_t* sceneParent; // parent of the scene's "Props" (null: top level)
    const wchar_t* expected;
};

class LayerMerge : public SceneFiles, public ::testing::WithParamInterface<LayerMergeCase> {};

TEST_P(LayerMerge, JoinsOrAddsLayers) {
    const LayerMergeCase& c = GetParam();
    ILayerManager* layers = ip->GetLayerManager();
    ILayer* world = layers->CreateLayer(L"World");
    ILayer* props = layers->CreateLayer(L"Props");
    props->SetParentLayer(world);
    props->AddToLayer(MakeNode(L"merged"));
    const std::wstring path = PathOf(L"m.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);

    ILayer* sceneProps = layers->CreateLayer(L"Props");
    if (c.sceneParent) sceneProps->SetParentLayer(layers->CreateLayer(c.sceneParent));
    layers->SetDuplicateLayerWithoutSameHierarchyOnMerge(c.sameHierarchyOption);
    ASSERT_TRUE(ip->MergeFromFile(path.c_str(), TRUE));
    EXPECT_EQ(DescribeScene(), c.expected);
    if (std::wstring(c.expected).find(L"merged:Dummy[Props]") != std::wstring::npos) {
        EXPECT_EQ(ip->GetINodeByName(L"merged")->GetLayer(), sceneProps);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerMerge,
    ::testing::Values(
        LayerMergeCase{"JoinsByName", false, nullptr,
                       L"merged:Dummy[Props]\nlayer 0\nlayer Props\nlayer World\ncurrent 0\n"
                       L"effects 0\n"},
        LayerMergeCase{"JoinsWhenParentsMatch", true, L"World",
                       L"merged:Dummy[Props]\nlayer 0\nlayer Props in World\nlayer World\n"
                       L"current 0\neffects 0\n"},
        LayerMergeCase{"NewLayerWhenParentsDiffer", true, L"Other",
                       L"merged:Dummy[Props001]\nlayer 0\nlayer Props in Other\nlayer Other\n"
                       L"layer World\nlayer Props001 in World\ncurrent 0\neffects 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What is written ---------------------------------------------------------------------

TEST_F(SceneFiles, ExternalReferenceTreesAreNotWritten) {
    INode* kept = MakeNode(L"kept");
    INode* root = ip->GetRootNode();
    ASSERT_TRUE(root->AddNewXRefFile(
        MaxSDK::AssetManagement::AssetUser(L"QZTXR", MaxSDK::AssetManagement::kXRefAsset), FALSE,
        TRUE));
    INode* tree = root->GetXRefTree(0);
    INode* hidden = MakeNode(L"hidden");
    MakeNode(L"hiddenChild", hidden);
    tree->AttachChild(hidden, FALSE);
    // A record that references a node of the tree keeps a null there.
    auto* record = new Item(1);
    record->Link({hidden, kept});
    ip->AddEffect(record);

    const std::wstring path = PathOf(L"s.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    EXPECT_EQ(DescribeScene(), L"kept:Dummy[0]\nlayer 0\ncurrent 0\nxref QZTXR hidden with 0 "
                               L"nodes\neffects 1\n");
    auto* record2 = dynamic_cast<Item*>(ip->GetEffect(0));
    ASSERT_NE(record2, nullptr);
    EXPECT_EQ(record2->GetReference(0), nullptr);
    EXPECT_EQ(record2->GetReference(1), ip->GetINodeByName(L"kept"));
}

TEST_F(SceneFiles, OpeningLoadsTheEntriesTreesFromTheirFiles) {
    ILayer* layer = ip->GetLayerManager()->CreateLayer(L"Referenced");
    INode* x = MakeNode(L"x");
    MakeNode(L"y", x);
    layer->AddToLayer(x);
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"referenced.tvh").c_str()));
    ip->ResetScene(TRUE);

    MakeNode(L"a");
    INode* root = ip->GetRootNode();
    for (const wchar_t* file : {L"referenced.tvh", L"missing.tvh"})
        root->AddNewXRefFile(
            MaxSDK::AssetManagement::AssetUser(file, MaxSDK::AssetManagement::kXRefAsset), FALSE);
    const std::wstring path = PathOf(L"main.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    ip->ResetScene(TRUE);
    host::test::ClearNotificationLog();

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    EXPECT_EQ(DescribeScene(), L"a:Dummy[0]\nlayer 0\ncurrent 0\n"
                               L"xref referenced.tvh with 1 nodes\nxref missing.tvh with 0 nodes\n"
                               L"effects 0\n");
    INode* tree = root->GetXRefTree(0);
    ASSERT_EQ(tree->NumberOfChildren(), 1);
    INode* x2 = tree->GetChildNode(0);
    EXPECT_STREQ(x2->GetName(), L"x");
    ASSERT_EQ(x2->NumberOfChildren(), 1);
    EXPECT_STREQ(x2->GetChildNode(0)->GetName(), L"y");
    EXPECT_EQ(x2->GetLayer(), ip->GetLayerManager()->GetLayer(0));
    // The pair around the one tree loaded, inside the open; no node announced for it.
    EXPECT_EQ(Logged({NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_MERGE_SUSPEND_BEGIN,
                      NOTIFY_MERGE_SUSPEND_END, NOTIFY_NODE_CREATED}),
              (std::vector<int>{9, 103, 104, 67, 10}));

    // Saved again, the trees' content stays out of the file.
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    EXPECT_EQ(ReadBytes(path), saved);
}

TEST_F(SceneFiles, ADisabledEntryIsWrittenAsItIsAndNeverResolved) {
    // A file of the entry's name lies beside the scene: opening the scene must not read it.
    MakeNode(L"intruder");
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"QZTXR").c_str()));
    ip->ResetScene(TRUE);

    MakeNode(L"a");
    INode* root = ip->GetRootNode();
    ASSERT_TRUE(root->AddNewXRefFile(
        MaxSDK::AssetManagement::AssetUser(L"QZTXR", MaxSDK::AssetManagement::kXRefAsset), FALSE,
        TRUE));
    root->SetXRefFlags(0, XREF_DISABLED, TRUE);
    EXPECT_EQ(root->GetXRefFlags(0), XREF_HIDDEN | XREF_DISABLED);
    EXPECT_FALSE(host::LoadXRefTree(0));
    EXPECT_EQ(root->GetXRefTree(0)->NumberOfChildren(), 0);
    const std::wstring path = PathOf(L"main.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ip->ResetScene(TRUE);
    host::test::ClearNotificationLog();

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    EXPECT_EQ(DescribeScene(), L"a:Dummy[0]\nlayer 0\ncurrent 0\nxref QZTXR hidden disabled with 0 "
                               L"nodes\neffects 0\n");
    EXPECT_EQ(ip->GetINodeByName(L"intruder"), nullptr);
    EXPECT_EQ(Logged({NOTIFY_MERGE_SUSPEND_BEGIN, NOTIFY_MERGE_SUSPEND_END}), std::vector<int>{});

    // Switched off again, the entry reads its file like any other.
    root->SetXRefFlags(0, XREF_DISABLED, FALSE);
    root->SetXRefFlags(5, XREF_DISABLED, TRUE); // no such entry: nothing
    EXPECT_EQ(root->GetXRefFlags(5), 0u);
    EXPECT_TRUE(host::LoadXRefTree(0));
    EXPECT_EQ(root->GetXRefTree(0)->NumberOfChildren(), 1);
}

TEST_F(SceneFiles, LoadedObjectsAreMadeForLoadingWithTheReferencesTheyHadAfterSave) {
    auto* record = new Item(4);
    record->Link({MakeNode(L"a")});
    record->linkOnSave = new Item(9);
    ip->AddEffect(record);
    const std::wstring path = PathOf(L"s.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ASSERT_EQ(record->NumRefs(), 2);
    EXPECT_FALSE(record->madeForLoading);

    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    auto* loaded = dynamic_cast<Item*>(ip->GetEffect(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->madeForLoading);
    // The reference the record added while saving was written with it.
    ASSERT_EQ(loaded->NumRefs(), 2);
    EXPECT_EQ(loaded->GetReference(0), ip->GetINodeByName(L"a"));
    auto* added = dynamic_cast<Item*>(loaded->GetReference(1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->value, 9);
    EXPECT_TRUE(added->madeForLoading);
}

// A maker's references come back before those of the targets written after it: only a post-load
// callback finds the targets whole.
TEST_F(SceneFiles, PostLoadCallbacksRunOnceEveryObjectHasItsReferencesBack) {
    auto* part = new Item(2);
    part->Link({MakeNode(L"a")});
    auto* whole = new Item(1);
    whole->Link({part});
    ip->AddEffect(whole);
    ASSERT_TRUE(ip->SaveToFile(PathOf(L"s.tvh").c_str()));

    ASSERT_TRUE(ip->LoadFromFile(PathOf(L"s.tvh").c_str()));
    auto* loaded = dynamic_cast<Item*>(ip->GetEffect(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->targetsBackAtSet.size(), 1u);
    EXPECT_FALSE(loaded->targetsBackAtSet[0]) << "the part's node was not back yet";
    EXPECT_TRUE(loaded->targetsBackAfterLoad);
    auto* loadedPart = dynamic_cast<Item*>(loaded->GetReference(0));
    ASSERT_NE(loadedPart, nullptr);
    EXPECT_EQ(loadedPart->GetReference(0), ip->GetINodeByName(L"a"));
}

TEST_F(SceneFiles, SaveNodesWritesTheNodesAndWhatTheyNeedOnly) {
    BuildScene();
    ip->SetSaveRequiredFlag(TRUE);
    const std::wstring path = PathOf(L"nodes.tvh");
    INodeTab nodes;
    nodes.AppendNode(d);
    nodes.AppendNode(b);
    ASSERT_TRUE(ip->SaveNodes(&nodes, path.c_str()));
    EXPECT_EQ(ip->GetCurFilePath(), WStr());
    EXPECT_TRUE(ip->IsSceneSaveRequired());

    ip->ResetScene(TRUE);
    ASSERT_TRUE(ip->MergeFromFile(path.c_str(), TRUE));
    // b without its parent a and without its child c; d with its layers.
    EXPECT_EQ(DescribeScene(), L"d:Dummy[Props] hidden\nb:Dummy[0]\nlayer 0\nlayer World\n"
                               L"layer Props in World\ncurrent 0\neffects 0\n");
}

TEST_F(SceneFiles, ReferencesToTheScenesOwnObjectsReachTheOpenScenesOnes) {
    auto* record = new Item(3);
    record->Link({host::GetSceneMtls(), host::GetSceneNodeHolder(), ip->GetLayerManager(),
                  ip->GetRootNode()});
    ip->AddEffect(record);
    const std::wstring path = PathOf(L"s.tvh");
    ASSERT_TRUE(ip->SaveToFile(path.c_str()));
    ASSERT_TRUE(ip->LoadFromFile(path.c_str()));
    auto* loaded = dynamic_cast<Item*>(ip->GetEffect(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, record);
    EXPECT_EQ(loaded->GetReference(0), host::GetSceneMtls());
    EXPECT_EQ(loaded->GetReference(1), host::GetSceneNodeHolder());
    EXPECT_EQ(loaded->GetReference(2), ip->GetLayerManager());
    EXPECT_EQ(loaded->GetReference(3), ip->GetRootNode());
}

} // namespace
