// Assets: file names resolved against the scene's folders.

#include <algorithm>
#include <filesystem>

#include "sdk/assetuser.h"
#include "sdk/interface.h"

namespace MaxSDK::AssetManagement {
namespace {

std::filesystem::path Normalised(const WStr& name) {
    std::wstring p = name.str();
    std::replace(p.begin(), p.end(), L'\\', L'/');
    return std::filesystem::path(p);
}

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

class AssetManager final : public IAssetManager {
public:
    AssetUser GetAsset(const wchar_t* fileName, AssetType type) override {
        return AssetUser(WStr(Normalised(WStr(fileName)).wstring()), type);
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
        candidates.push_back(std::filesystem::path(ip->GetDir(APP_SCENE_DIR)) / name);
    }
    for (const auto& c : candidates)
        if (IsFile(c)) {
            std::error_code ec;
            std::filesystem::path full = std::filesystem::absolute(c, ec).lexically_normal();
            return WStr(full.wstring());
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
