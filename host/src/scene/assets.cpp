// Assets: file names resolved against the scene's folders.

#include <algorithm>
#include <filesystem>

#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/paths.h"
#include "sdk/textconv.h"

namespace MaxSDK::AssetManagement {
namespace {

// Paths go through UTF-8 by the host's own conversion: std::filesystem's wide conversion throws
// on a character that has no UTF-8 form, and a scene file may name anything.
std::filesystem::path Normalised(const WStr& name) {
    return std::filesystem::path(host::ToNativePath(name.str()));
}

WStr Wide(const std::filesystem::path& p) {
    return WStr(host::FromUtf8(p.string()));
}

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

class AssetManager final : public IAssetManager {
public:
    AssetUser GetAsset(const wchar_t* fileName, AssetType type) override {
        return AssetUser(Wide(Normalised(WStr(fileName))), type);
    }
};

} // namespace

WStr AssetUser::GetFullFilePath() const {
    if (fileName_.isNull()) return WStr();
    std::filesystem::path name = Normalised(fileName_);
    std::vector<std::filesystem::path> candidates{name};
    if (name.is_relative()) {
        Interface* ip = GetCOREInterface();
        const WStr& scene = ip->GetCurFilePath();
        if (!scene.isNull()) candidates.push_back(Normalised(scene).parent_path() / name);
        candidates.push_back(Normalised(WStr(ip->GetDir(APP_SCENE_DIR))) / name);
    }
    for (const auto& c : candidates)
        if (IsFile(c)) {
            std::error_code ec;
            std::filesystem::path full = std::filesystem::absolute(c, ec).lexically_normal();
            return Wide(full);
        }
    return WStr();
}

bool AssetUser::GetFullFilePath(WStr& path) const {
    path = GetFullFilePath();
    return !path.isNull();
}

IAssetManager* IAssetManager::GetInstance() {
    static AssetManager* manager = new AssetManager();
    return manager;
}

} // namespace MaxSDK::AssetManagement
