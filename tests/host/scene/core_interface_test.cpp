// The core interface's modes, folders, selection, render effects and external-reference
// entries.

#include <filesystem>
#include <fstream>

#include "host/scene/scenetest.h"
#include "sdk/assetuser.h"
#include "sdk/notifycodes.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "sdk/ui.h"

using namespace scenetest;
using MaxSDK::AssetManagement::AssetUser;
using MaxSDK::AssetManagement::IAssetManager;
using MaxSDK::AssetManagement::kXRefAsset;

namespace {

using CoreInterfaceTest = SceneTest;

TEST_F(CoreInterfaceTest, QuietModeCountsTheServerModeOnlyWhenAsked) {
    struct Case {
        BOOL quiet, server;
        BOOL withServer, withoutServer;
    };
    const Case cases[] = {
        {FALSE, FALSE, FALSE, FALSE},
        {TRUE, FALSE, TRUE, TRUE},
        {FALSE, TRUE, TRUE, FALSE},
        {TRUE, TRUE, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        ip->SetQuietMode(c.quiet);
        ip->SetNetworkRenderServer(c.server);
        EXPECT_EQ(ip->GetQuietMode(TRUE), c.withServer);
        EXPECT_EQ(ip->GetQuietMode(FALSE), c.withoutServer);
        EXPECT_EQ(ip->IsNetworkRenderServer(), c.server);
    }
}

TEST_F(CoreInterfaceTest, MainWindowIsTheUserInterfacesMainWindow) {
    EXPECT_EQ(ip->GetMAXHWnd(), GetMAXHWnd());
    EXPECT_TRUE(IsWindow(ip->GetMAXHWnd()));
    RECT r{};
    EXPECT_TRUE(GetWindowRect(ip->GetMAXHWnd(), &r));
}

TEST_F(CoreInterfaceTest, FoldersHaveNoTrailingSeparatorAndTempIsThePrivateFolder) {
    EXPECT_EQ(std::wstring(ip->GetDir(APP_TEMP_DIR)), host::PrivateTempDir());
    for (int which : {APP_SCENE_DIR, APP_MAXROOT_DIR, APP_TEMP_DIR}) {
        std::wstring dir = ip->GetDir(which);
        ASSERT_FALSE(dir.empty());
        EXPECT_NE(dir.back(), L'/');
    }
    host::SetDir(APP_SCENE_DIR, WStr(L"/some/scenes/"));
    EXPECT_STREQ(ip->GetDir(APP_SCENE_DIR), L"/some/scenes");
    EXPECT_STREQ(ip->GetDir(12345), L"");
    host::SetDir(APP_SCENE_DIR, WStr(std::filesystem::current_path().wstring()));
}

TEST_F(CoreInterfaceTest, CurrentFilePathAndSaveRequiredFlag) {
    host::SetCurFilePath(WStr(L"C:\\scenes\\shot.max"));
    EXPECT_STREQ(ip->GetCurFilePath().data(), L"C:/scenes/shot.max");
    EXPECT_STREQ(ip->GetCurFileName().data(), L"shot.max");
    ip->SetSaveRequiredFlag(FALSE);
    EXPECT_FALSE(ip->IsSceneSaveRequired());
    MakeNode(L"n")->SetWireColor(1);
    EXPECT_TRUE(ip->IsSceneSaveRequired());
    host::test::ResetSceneForTest();
    EXPECT_STREQ(ip->GetCurFilePath().data(), L"");
}

TEST_F(CoreInterfaceTest, SelectionEditsAreUndoable) {
    INode* a = MakeNode(L"a");
    INode* b = MakeNode(L"b");
    INode* c = MakeNode(L"c");
    Undoable([&] {
        ip->SelectNode(a);
        ip->SelectNode(b, 0);
    });
    INodeTab bc;
    bc.AppendNode(b);
    bc.AppendNode(c);
    Undoable([&] { ip->SelectNodeTab(bc, TRUE); });
    EXPECT_EQ(ip->GetSelNodeCount(), 3);
    Undoable([&] { ip->SelectNodeTab(bc, FALSE); });
    EXPECT_EQ(ip->GetSelNodeCount(), 1);
    EXPECT_EQ(ip->GetSelNode(0), a);
    EXPECT_FALSE(b->Selected());

    ASSERT_TRUE(host::Undo());
    INodeTab sel;
    ip->GetSelNodeTab(sel);
    ASSERT_EQ(sel.Count(), 3);
    EXPECT_EQ(sel[2], c);
    Undoable([&] { ip->ClearNodeSelection(); });
    EXPECT_EQ(ip->GetSelNodeCount(), 0);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ip->GetSelNodeCount(), 3);
    EXPECT_EQ(ip->GetSelNode(5), nullptr);
    // The root is never selected.
    ip->SelectNode(ip->GetRootNode());
    EXPECT_EQ(ip->GetSelNodeCount(), 0);
}

TEST_F(CoreInterfaceTest, RenderEffectsHoldTheirEntries) {
    INode* n = MakeNode(L"n");
    Object* obj = n->GetObjectRef();
    ip->AddEffect(obj);
    EXPECT_EQ(ip->NumEffects(), 1);
    EXPECT_EQ(ip->GetEffect(0), obj);
    ip->DeleteEffect(0);
    EXPECT_EQ(ip->NumEffects(), 0);
    EXPECT_EQ(n->GetObjectRef(), obj); // still used by the node
}

TEST_F(CoreInterfaceTest, ExternalReferenceEntriesHaveTreesThatTakeChildren) {
    INode* root = ip->GetRootNode();
    AssetUser asset = IAssetManager::GetInstance()->GetAsset(L"dir\\QZTXR", kXRefAsset);
    EXPECT_STREQ(asset.GetFileName().data(), L"dir\\QZTXR");
    ASSERT_TRUE(root->AddNewXRefFile(asset, FALSE, TRUE));
    EXPECT_FALSE(MakeNode(L"other")->AddNewXRefFile(asset, FALSE, TRUE));
    ASSERT_EQ(root->GetXRefFileCount(), 1);
    EXPECT_TRUE(root->IsXRefHidden(0));
    EXPECT_EQ(root->GetXRefFile(0), asset);

    INode* tree = root->GetXRefTree(0);
    ASSERT_NE(tree, nullptr);
    INode* parked = ip->CreateObjectNode(host::NewDummyObject(), L"QZHN");
    tree->AttachChild(parked, FALSE);
    EXPECT_EQ(parked->GetParentNode(), tree);
    // Nodes in an entry's tree are not among the scene root's descendants.
    EXPECT_EQ(ip->GetINodeByName(L"QZHN"), nullptr);
    EXPECT_EQ(ip->GetINodeByHandle(parked->GetHandle()), parked);

    // Back in the scene, then the entry goes with what is left in its tree.
    root->AttachChild(parked, FALSE);
    INode* left = ip->CreateObjectNode(nullptr, L"left");
    tree->AttachChild(left);
    host::test::ClearNotificationLog();
    ASSERT_TRUE(root->DeleteXRefFile(0));
    EXPECT_EQ(root->GetXRefFileCount(), 0);
    EXPECT_EQ(ip->GetINodeByName(L"QZHN"), parked);
    EXPECT_EQ(Logged({NOTIFY_SCENE_PRE_DELETED_NODE}).size(), 1u);
    EXPECT_FALSE(root->DeleteXRefFile(0));
}

TEST_F(CoreInterfaceTest, AssetsResolveAsGivenThenNextToTheSceneFile) {
    std::filesystem::path dir = std::filesystem::path(host::PrivateTempDir()) / "assets";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "tex.png") << "x";
    AssetUser relative = IAssetManager::GetInstance()->GetAsset(L"tex.png", kXRefAsset);
    EXPECT_STREQ(relative.GetFullFilePath().data(), L"");
    host::SetCurFilePath(dir / "scene.max");
    EXPECT_EQ(std::wstring(relative.GetFullFilePath().data()), (dir / "tex.png").wstring());
    AssetUser absolute =
        IAssetManager::GetInstance()->GetAsset((dir / "tex.png").wstring().c_str(), kXRefAsset);
    WStr full;
    EXPECT_TRUE(absolute.GetFullFilePath(full));
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(absolute.GetFullFilePath(full));
}

// As the host's asset resolution: a relative name beside the open scene, then in the project
// folder, then in its scenes folder, never in the working folder first; a full path that no
// longer exists by its file name in the same places (a project moved as a whole).
TEST_F(CoreInterfaceTest, AssetsAreLookedForBesideTheSceneThenInTheProject) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(host::PrivateTempDir()) / "lookup";
    fs::remove_all(root);
    const fs::path work = root / "work";
    const fs::path project = root / "project";
    const fs::path shots = project / "scenes" / "shots";
    fs::create_directories(work);
    fs::create_directories(shots);
    fs::create_directories(project / "lib");
    for (const fs::path& p : {work / "prop.max", project / "prop.max", shots / "prop.max",
                              project / "scenes" / "only.max", project / "lib" / "rel.max"})
        std::ofstream(p) << "x";
    const fs::path oldWorking = fs::current_path();
    const WStr oldProject = host::GetProjectFolder();
    const WStr oldScenes(ip->GetDir(APP_SCENE_DIR));
    fs::current_path(work);
    host::SetProjectFolder(WStr(project.wstring()));
    const auto resolved = [](const std::wstring& name) {
        return std::wstring(IAssetManager::GetInstance()
                                ->GetAsset(name.c_str(), kXRefAsset)
                                .GetFullFilePath()
                                .data());
    };

    EXPECT_EQ(std::wstring(ip->GetDir(APP_SCENE_DIR)), (project / "scenes").wstring());
    EXPECT_EQ(resolved(L"prop.max"), (project / "prop.max").wstring()) << "no scene: the project";
    EXPECT_EQ(resolved(L"only.max"), (project / "scenes" / "only.max").wstring());
    host::SetCurFilePath(shots / "shot.max");
    EXPECT_EQ(resolved(L"prop.max"), (shots / "prop.max").wstring()) << "beside the scene";
    EXPECT_EQ(resolved(L"../../lib/rel.max"), (project / "lib" / "rel.max").wstring());
    const std::wstring gone = (root / "gone" / "prop.max").wstring();
    EXPECT_EQ(resolved(gone), (shots / "prop.max").wstring()) << "a lost full path, by its name";
    // Full paths of other systems name no place here: found by their file names alike.
    for (const wchar_t* other :
         {L"C:\\proj\\scenes\\prop.max", L"c:/proj/prop.max", L"\\\\server\\share\\prop.max"})
        EXPECT_EQ(resolved(other), (shots / "prop.max").wstring()) << other;
    fs::remove(shots / "prop.max");
    EXPECT_EQ(resolved(L"prop.max"), (project / "prop.max").wstring()) << "then the project";
    EXPECT_EQ(resolved(gone), (project / "prop.max").wstring());
    EXPECT_EQ(resolved((root / "gone" / "nothing.max").wstring()), L"");

    host::SetCurFilePath(WStr());
    fs::current_path(oldWorking);
    host::SetProjectFolder(oldProject);
    host::SetDir(APP_SCENE_DIR, oldScenes);
    fs::remove_all(root);
}

// A name read from a damaged scene file may hold characters without a UTF-8 form (a lone
// surrogate, a value past U+10FFFF): such a file is simply not found.
TEST_F(CoreInterfaceTest, AssetNamesWithoutAUtf8FormResolveToNothing) {
    for (const wchar_t* name : {L"a\xD800"
                                L"b.max",
                                L"c:\\x\\\x110000.max"}) {
        AssetUser asset = IAssetManager::GetInstance()->GetAsset(name, kXRefAsset);
        EXPECT_STREQ(asset.GetFullFilePath().data(), L"");
    }
}

} // namespace
