// Assets: identifiers, file-name parameters as assets, accessors, and the enumeration of the
// scene's files with the work flag and the "record input asset" call.

#include <filesystem>
#include <fstream>

#include "host/scene/scenetest.h"
#include "sdk/assetenum.h"
#include "sdk/classdesc.h"
#include "sdk/iparamb2.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"

namespace scenetest {
namespace {

using MaxSDK::AssetManagement::AssetType;
using MaxSDK::AssetManagement::AssetUser;
using MaxSDK::AssetManagement::IAssetAccessor;
using MaxSDK::AssetManagement::IAssetManager;
using MaxSDK::AssetManagement::kAnimationAsset;
using MaxSDK::AssetManagement::kInvalidId;
using MaxSDK::AssetManagement::kXRefAsset;

// kMain and kProxy are file-name parameters. kCount is an int, used to show that a parameter that
// is not a file name gives no asset and takes none.
enum : ParamID { kMain = 1, kProxy = 2, kCount = 3 };

class FilesDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override;
    const wchar_t* ClassName() override { return L"FileUser"; }
    SClass_ID SuperClassID() override { return SCLASS_HELPER; }
    Class_ID ClassID() override { return Class_ID(0x7e57a55e, 1); }
    const wchar_t* Category() override { return L"Tests"; }
};
FilesDesc theFilesDesc;

// The block is built automatically into reference 0 by MakeAutoParamBlocks. Both file parameters
// share one asset type and an empty default. An empty name gives kInvalidId, so an unset file is
// never declared.
ParamBlockDesc2 theFilesBlock(0, L"files", 0, &theFilesDesc, P_AUTO_CONSTRUCT, 0,
                              {ParamDef(kMain, L"main", TYPE_FILENAME).Default(L"").AssetType(7),
                               ParamDef(kProxy, L"proxy", TYPE_FILENAME).Default(L"").AssetType(7),
                               ParamDef(kCount, L"count", TYPE_INT).Default(0)});

// Reads and replaces one file-name parameter.
class ParamAccessor : public IAssetAccessor {
public:
    // Keeps a non-owning pointer to the block. Each accessor lives only on the stack of one
    // EnumAuxFiles loop step.
    ParamAccessor(IParamBlock2* pb, ParamID id) : pb_(pb), id_(id) {}
    AssetUser GetAsset() const override { return pb_->GetAssetUser(id_); }
    // Success means SetValue answered nonzero; SetValue answers false when the parameter is not a
    // file name.
    bool SetAsset(const AssetUser& asset) override { return pb_->SetValue(id_, 0, asset) != 0; }
    // Answers kAnimationAsset whichever parameter it wraps.
    AssetType GetAssetType() const override { return kAnimationAsset; }

private:
    IParamBlock2* pb_;
    ParamID id_;
};

// Declares its two files the way plug-in objects do, then lets the base enumerate what it
// references (a shared "other" object among them).
class FileUser : public HelperObject {
public:
    Class_ID ClassID() override { return theFilesDesc.ClassID(); }
    int NumRefs() override { return 2; }
    // Index 0 is the parameter block and any other index is the shared object. This matches the
    // two references NumRefs reports.
    RefTargetHandle GetReference(int i) override { return i == 0 ? block : other; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return block; }
    void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override {
        // An object whose A_WORK1 is already set is skipped when the caller asks for that check.
        // The scene test shows two nodes of one object declaring its files only once.
        if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
        for (ParamID id : {kMain, kProxy}) {
            // With FILE_ENUM_ACCESSOR_INTERFACE, the callback is cast to IEnumAuxAssetsCallback
            // and given an accessor that can replace the file. Otherwise the asset goes through
            // RecordInputAsset, which both records it and passes it to the callback.
            if (flags & FILE_ENUM_ACCESSOR_INTERFACE) {
                ParamAccessor accessor(block, id);
                // An empty name has kInvalidId and is not declared, so a user with no proxy adds
                // only its main file.
                if (accessor.GetAsset().GetId() != kInvalidId)
                    static_cast<IEnumAuxAssetsCallback&>(callback).DeclareAsset(accessor);
            } else {
                AssetUser asset = block->GetAssetUser(id);
                if (asset.GetId() != kInvalidId)
                    IPathConfigMgr::GetPathConfigMgr()->RecordInputAsset(asset, callback, flags);
            }
        }
        // The base then enumerates the references, which reaches the shared Counted object through
        // reference 1.
        HelperObject::EnumAuxFiles(callback, flags);
    }
    IParamBlock2* block = nullptr;
    ReferenceTarget* other = nullptr;

protected:
    void SetReference(int i, RefTargetHandle t) override {
        // dynamic_cast leaves block null if reference 0 is given anything other than an
        // IParamBlock2.
        if (i == 0) block = dynamic_cast<IParamBlock2*>(t);
        if (i == 1) other = t;
    }
};

// When loading, no block is built here; block stays null until reference 0 is set.
void* FilesDesc::Create(BOOL loading) {
    auto* user = new FileUser();
    if (!loading) MakeAutoParamBlocks(user);
    // Returned as an Animatable*, so callers cast the void* back to Animatable* before casting
    // down, as NewUser does.
    return static_cast<Animatable*>(user);
}

// Counts how often it is enumerated.
class Counted : public ReferenceTarget {
public:
    void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override {
        // The same A_WORK1 check as FileUser, so visits rises by one per enumeration even though
        // two users refer to this object.
        if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
        ++visits;
        ReferenceTarget::EnumAuxFiles(callback, flags);
    }
    int visits = 0;
};

class Collect : public IEnumAuxAssetsCallback {
public:
    // Assets passed by RecordInputAsset are listed by their file name alone.
    void RecordAsset(const AssetUser& asset) override {
        names.push_back(asset.GetFileName().str());
    }
    void DeclareAsset(IAssetAccessor& accessor) override {
        // The "accessor " prefix tells the accessor path apart from the recorded path. When
        // replaceWith is set, the file is replaced through the accessor while it is being
        // enumerated.
        names.push_back(L"accessor " + accessor.GetAsset().GetFileName().str());
        if (replaceWith) accessor.SetAsset(AssetUser(WStr(replaceWith), kAnimationAsset));
    }
    std::vector<std::wstring> names;
    const wchar_t* replaceWith = nullptr;
};

class AssetsTest : public SceneTest {
protected:
    // Recorded input assets are cleared, so each test's counts cover only its own enumerations.
    void SetUp() override {
        SceneTest::SetUp();
        host::test::ClearRecordedInputAssets();
    }
    FileUser* NewUser(const wchar_t* main, const wchar_t* proxy) {
        // Create(FALSE) builds the block, so block is not null when the two names are set.
        auto* u = static_cast<FileUser*>(static_cast<Animatable*>(theFilesDesc.Create(FALSE)));
        u->block->SetValue(kMain, 0, main);
        u->block->SetValue(kProxy, 0, proxy);
        return u;
    }
};

TEST_F(AssetsTest, AnAssetsIdentifierFollowsItsNameAndKind) {
    IAssetManager* am = IAssetManager::GetInstance();
    AssetUser a = am->GetAsset(L"shots/a.max", kAnimationAsset);
    EXPECT_NE(a.GetId(), kInvalidId);
    // The kind of separator does not change the identifier, but the asset type and the name each
    // do.
    EXPECT_EQ(a.GetId(), am->GetAsset(L"shots\\a.max", kAnimationAsset).GetId());
    EXPECT_NE(a.GetId(), am->GetAsset(L"shots/a.max", kXRefAsset).GetId());
    EXPECT_NE(a.GetId(), am->GetAsset(L"shots/b.max", kAnimationAsset).GetId());
    // A default asset and an asset for an empty name both carry kInvalidId.
    EXPECT_EQ(AssetUser().GetId(), kInvalidId);
    EXPECT_EQ(am->GetAsset(L"", kAnimationAsset).GetId(), kInvalidId);
}

TEST_F(AssetsTest, FileNameParametersAreAssetsOfTheirType) {
    FileUser* u = NewUser(L"shots/a.max", L"");
    AssetUser main = u->block->GetAssetUser(kMain);
    EXPECT_EQ(main.GetFileName(), WStr(L"shots/a.max"));
    EXPECT_EQ(main.GetType(), kAnimationAsset);
    EXPECT_EQ(u->block->GetAssetUser(kProxy).GetId(), kInvalidId);
    // kCount is an int, so it gives no valid asset and SetValue with an asset on it answers false.
    EXPECT_FALSE(u->block->GetAssetUser(kCount).IsValid());
    EXPECT_TRUE(u->block->SetValue(kProxy, 0, AssetUser(WStr(L"p.max"), kAnimationAsset)));
    EXPECT_STREQ(u->block->GetStr(kProxy), L"p.max");
    EXPECT_FALSE(u->block->SetValue(kCount, 0, main));
    u->DeleteThis();
}

// A name stays as the user or a file wrote it (its separators, a server's leading "\\"); only
// the look-up for the file takes it in this system's form.
TEST_F(AssetsTest, NamesStayAsWrittenAndFindTheirFiles) {
    namespace fs = std::filesystem;
    // A fresh directory holds sub/base.max and c.max. The current file is set inside it, so
    // relative names and names whose folders do not exist are looked up against this directory.
    const fs::path dir = fs::path(host::PrivateTempDir()) / "written";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "base.max") << "x";
    std::ofstream(dir / "c.max") << "x";
    host::SetCurFilePath(dir / "shot.max");
    // Each written name is paired with the file its look-up is expected to reach. A doubled
    // separator still finds sub/base.max. A server path and a drive path whose folders do not
    // exist both end at c.max beside the current file.
    const struct {
        const wchar_t* name;
        fs::path found;
    } cases[] = {
        {L"sub\\base.max", dir / "sub" / "base.max"},
        {L"sub\\\\base.max", dir / "sub" / "base.max"},
        {L"\\\\server\\share\\lib\\c.max", dir / "c.max"},
        {L"C:\\proj\\lib\\c.max", dir / "c.max"},
    };
    IAssetManager* am = IAssetManager::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(fs::path(c.name).string());
        const AssetUser asset = am->GetAsset(c.name, kAnimationAsset);
        // GetFileName keeps the name byte for byte as written; only GetFullFilePath gives the
        // found file in this system's form.
        EXPECT_EQ(std::wstring(asset.GetFileName().data()), c.name);
        EXPECT_EQ(std::wstring(asset.GetFullFilePath().data()), c.found.wstring());
        FileUser* u = NewUser(c.name, L"");
        EXPECT_EQ(std::wstring(u->block->GetAssetUser(kMain).GetFileName().data()), c.name);
        // Copying the asset into another parameter stores the written name unchanged.
        EXPECT_TRUE(u->block->SetValue(kProxy, 0, u->block->GetAssetUser(kMain)));
        EXPECT_STREQ(u->block->GetStr(kProxy), c.name);
        u->DeleteThis();
    }
    // The current path is cleared before the directory is removed, so later tests do not resolve
    // against it.
    host::SetCurFilePath(WStr());
    fs::remove_all(dir);
}

TEST_F(AssetsTest, TheSceneDeclaresEachFileOnceAndRecordsInputAssets) {
    auto* shared = new Counted();
    FileUser* a = NewUser(L"a.max", L"");
    FileUser* b = NewUser(L"b.max", L"b_proxy.max");
    // Both users hold the same Counted as reference 1.
    a->ReplaceReference(1, shared);
    b->ReplaceReference(1, shared);
    ip->CreateObjectNode(a, L"a");
    ip->CreateObjectNode(b, L"b");
    // Two nodes of one object: still declared once.
    ip->CreateObjectNode(a, L"a2");
    // The xref file on the root node is declared as the fourth name.
    ip->GetRootNode()->AddNewXRefFile(AssetUser(WStr(L"set.max"), kXRefAsset), FALSE, TRUE);

    Collect names;
    host::EnumSceneAuxFiles(names);
    // Expected order: a's main, then b's main and proxy, then the xref. The node a2 adds nothing
    // and a's empty proxy is skipped.
    EXPECT_EQ(names.names,
              (std::vector<std::wstring>{L"a.max", L"b.max", L"b_proxy.max", L"set.max"}));
    EXPECT_EQ(shared->visits, 1);
    // Four recorded input assets, matching the four declared names.
    EXPECT_EQ(host::test::RecordedInputAssets().size(), 4u);

    // A second enumeration starts afresh.
    Collect again;
    host::EnumSceneAuxFiles(again);
    EXPECT_EQ(again.names.size(), 4u);
    // visits rises to 2: the marks from the first pass do not keep the shared object out of the
    // second.
    EXPECT_EQ(shared->visits, 2);
}

TEST_F(AssetsTest, MissingOnlyPassesOnFilesThatCannotBeFound) {
    const std::filesystem::path dir = host::PrivateTempDir();
    const std::filesystem::path present = dir / "present.max";
    std::ofstream(present).put('x');
    ip->CreateObjectNode(NewUser(present.wstring().c_str(), L"absent.max"), L"u");
    Collect names;
    // With FILE_ENUM_MISSING_ONLY only the absent proxy reaches the callback, yet both files are
    // recorded as input assets.
    host::EnumSceneAuxFiles(names, FILE_ENUM_MISSING_ONLY);
    EXPECT_EQ(names.names, (std::vector<std::wstring>{L"absent.max"}));
    EXPECT_EQ(host::test::RecordedInputAssets().size(), 2u);
    std::filesystem::remove(present);
}

TEST_F(AssetsTest, AccessorsReadAndReplaceAnAsset) {
    FileUser* u = NewUser(L"old.max", L"");
    ip->CreateObjectNode(u, L"u");
    Collect declared;
    declared.replaceWith = L"new.max";
    // The flag takes the accessor path: old.max is reported and replaced with new.max, and
    // RecordInputAsset is never called, so nothing is recorded.
    host::EnumSceneAuxFiles(declared, FILE_ENUM_ACCESSOR_INTERFACE);
    EXPECT_EQ(declared.names, (std::vector<std::wstring>{L"accessor old.max"}));
    EXPECT_STREQ(u->block->GetStr(kMain), L"new.max");
    EXPECT_TRUE(host::test::RecordedInputAssets().empty());
}

} // namespace
} // namespace scenetest
