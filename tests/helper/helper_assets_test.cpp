// The helper's two files as the host's asset tracking sees them: recorded as input assets in a
// walk over the scene, declared through accessors that read and replace them, and skipped when
// the walk has seen the helper already.

#include "helper_fixture.h"
#include "sdk/assetenum.h"

namespace {

using helpertest::HelperFixture;
using MaxSDK::AssetManagement::AssetUser;
using MaxSDK::AssetManagement::IAssetAccessor;

class Names : public AssetEnumCallback {
public:
    void RecordAsset(const AssetUser& asset) override {
        names.push_back(asset.GetFileName().str());
    }
    std::vector<std::wstring> names;
};

// Keeps what the accessors answer and replaces the files through them.
class Accessors : public IEnumAuxAssetsCallback {
public:
    void RecordAsset(const AssetUser&) override {}
    void DeclareAsset(IAssetAccessor& accessor) override {
        names.push_back(accessor.GetAsset().GetFileName().str());
        types.push_back(accessor.GetAssetType());
        if (replacement) accessor.SetAsset(AssetUser(replacement, accessor.GetAssetType()));
    }
    std::vector<std::wstring> names;
    std::vector<int> types;
    const wchar_t* replacement = nullptr;
};

class HelperAssetsTest : public HelperFixture {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        helper = NewHelper(L"Ref");
        helper->SetAccessorEnabled(0);
        host::test::ClearRecordedInputAssets();
    }
    void TearDown() override {
        helper->SetAccessorEnabled(1);
        HelperFixture::TearDown();
    }
    void SetFiles(const wchar_t* main, const wchar_t* proxy) {
        helper->GetBlock()->SetValue(kHelperFileName, 0, main);
        helper->GetBlock()->SetValue(kHelperProxyFileName, 0, proxy);
    }
    static std::vector<std::wstring> Recorded() {
        std::vector<std::wstring> names;
        for (const AssetUser& a : host::test::RecordedInputAssets()) {
            names.push_back(a.GetFileName().str());
            EXPECT_EQ(static_cast<int>(a.GetType()), 7);
        }
        return names;
    }
    TorvanesHelper* helper = nullptr;
};

TEST_F(HelperAssetsTest, TheSceneWalkRecordsTheMainAndTheProxyFile) {
    SetFiles(L"scenes/street.max", L"scenes/street_proxy.max");
    Names names;
    host::EnumSceneAuxFiles(names);
    EXPECT_EQ(Recorded(),
              (std::vector<std::wstring>{L"scenes/street.max", L"scenes/street_proxy.max"}));
    EXPECT_EQ(names.names, Recorded());

    // Missing-only: both are recorded, neither exists, so both are handed on.
    host::test::ClearRecordedInputAssets();
    Names missing;
    host::EnumSceneAuxFiles(missing, FILE_ENUM_MISSING_ONLY);
    EXPECT_EQ(missing.names.size(), 2u);
}

TEST_F(HelperAssetsTest, AnEmptyFileNameIsNoAsset) {
    SetFiles(L"", L"proxy.max");
    Names names;
    helper->EnumAuxFiles(names, 0);
    EXPECT_EQ(Recorded(), std::vector<std::wstring>{L"proxy.max"});
}

TEST_F(HelperAssetsTest, AHelperTheWalkHasSeenIsSkipped) {
    SetFiles(L"street.max", L"");
    Names names;
    helper->SetAFlag(A_WORK1);
    helper->EnumAuxFiles(names, FILE_ENUM_CHECK_AWORK1);
    EXPECT_TRUE(Recorded().empty());
    helper->ClearAFlag(A_WORK1);
    helper->EnumAuxFiles(names, FILE_ENUM_CHECK_AWORK1);
    EXPECT_EQ(Recorded(), std::vector<std::wstring>{L"street.max"});
    EXPECT_TRUE(helper->TestAFlag(A_WORK1)) << "marked as seen";
}

TEST_F(HelperAssetsTest, AccessorsReadAndReplaceTheFiles) {
    SetFiles(L"street.max", L"street_proxy.max");
    Accessors accessors;
    helper->EnumAuxFiles(accessors, FILE_ENUM_ACCESSOR_INTERFACE);
    EXPECT_EQ(accessors.names, (std::vector<std::wstring>{L"street.max", L"street_proxy.max"}));
    EXPECT_EQ(accessors.types, (std::vector<int>{7, 7}));
    EXPECT_TRUE(Recorded().empty()) << "accessors instead of recorded names";

    accessors.replacement = L"moved/street.max";
    helper->EnumAuxFiles(accessors, FILE_ENUM_ACCESSOR_INTERFACE);
    EXPECT_EQ(WStr(helper->GetBlock()->GetStr(kHelperFileName)), WStr(L"moved/street.max"));
    EXPECT_EQ(WStr(helper->GetBlock()->GetStr(kHelperProxyFileName)), WStr(L"moved/street.max"));

    // Without files nothing is declared.
    SetFiles(L"", L"");
    Accessors none;
    helper->EnumAuxFiles(none, FILE_ENUM_ACCESSOR_INTERFACE);
    EXPECT_TRUE(none.names.empty());
}

} // namespace
