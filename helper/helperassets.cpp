// The helper's files as the host's asset tracking sees them: the referenced file and the proxy
// file, both file-name parameters of its block.

#include "helper/TorvanesHelper.h"
#include "sdk/assetenum.h"
#include "sdk/iparamb2.h"

namespace {

// The asset type of scene files.
constexpr MaxSDK::AssetManagement::AssetType kSceneFileAsset =
    static_cast<MaxSDK::AssetManagement::AssetType>(7);

constexpr ParamID kFileParams[] = {kHelperFileName, kHelperProxyFileName};

// Reads and replaces one file name of the block; replacing it reloads the reference through
// the parameter accessor.
class TorvanesHelperAssetAccessor : public MaxSDK::AssetManagement::IAssetAccessor {
public:
    TorvanesHelperAssetAccessor(IParamBlock2* block, ParamID id) : block_(block), id_(id) {}
    ~TorvanesHelperAssetAccessor() override = default;

    MaxSDK::AssetManagement::AssetUser GetAsset() const override {
        return block_->GetAssetUser(id_);
    }
    bool SetAsset(const MaxSDK::AssetManagement::AssetUser& asset) override {
        return block_->SetValue(id_, 0, asset) != FALSE;
    }
    MaxSDK::AssetManagement::AssetType GetAssetType() const override { return kSceneFileAsset; }

private:
    IParamBlock2* block_;
    ParamID id_;
};

} // namespace

void TorvanesHelper::EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {
    if ((flags & FILE_ENUM_CHECK_AWORK1) && TestAFlag(A_WORK1)) return;
    if (flags & FILE_ENUM_ACCESSOR_INTERFACE) {
        auto* assets = dynamic_cast<IEnumAuxAssetsCallback*>(&callback);
        if (!assets || !ParamBlock) return;
        for (ParamID id : kFileParams) {
            TorvanesHelperAssetAccessor accessor(ParamBlock, id);
            if (accessor.GetAsset().GetId() != MaxSDK::AssetManagement::kInvalidId)
                assets->DeclareAsset(accessor);
        }
        return;
    }
    if (ParamBlock) {
        for (ParamID id : kFileParams) {
            const MaxSDK::AssetManagement::AssetUser asset = ParamBlock->GetAssetUser(id);
            if (asset.GetId() != MaxSDK::AssetManagement::kInvalidId)
                IPathConfigMgr::GetPathConfigMgr()->RecordInputAsset(asset, callback, flags);
        }
    }
    HelperObject::EnumAuxFiles(callback, flags);
}
