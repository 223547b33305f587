// Assets: file names resolved against the scene's folders.

#include <algorithm>
#include <filesystem>

#include "sdk/assetuser.h"
#include "sdk/interface.h"
#include "sdk/paths.h"
#include "sdk/scenehost.h"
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

// A full path of a drive ("C:\proj\a.max"): full, but it names no place on this system, so
// only its file name (what follows the last separator or the drive) can find the file.
bool IsDrivePath(const std::wstring& name) {
    return name.size() >= 2 && name[1] == L':' &&
           ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
}

std::filesystem::path DrivePathFileName(const std::wstring& name) {
    return Normalised(WStr(name.substr(name.find_last_of(L"\\/:") + 1)));
}

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// The name stays as given (its separators, a server's leading "\\"): it is what the user or
// the file wrote, and what a file written from it names again. Only a look-up takes its form
// on this system.
class AssetManager final : public IAssetManager {
public:
    AssetUser GetAsset(const wchar_t* fileName, AssetType type) override {
        return AssetUser(WStr(fileName ? fileName : L""), type);
    }
};

} // namespace

// As the host resolves assets: a full path as given; a relative name beside the open scene,
// then in the project folder and its scenes folder, never the working folder as such; a full
// path that no longer exists (or names a drive, as a shot made on another system does) by its
// file name in those same folders (a project moved as a whole finds its files again).
WStr AssetUser::GetFullFilePath() const {
    if (fileName_.isNull()) return WStr();
    std::filesystem::path name = Normalised(fileName_);
    std::vector<std::filesystem::path> candidates;
    std::filesystem::path looked = name;
    if (IsDrivePath(fileName_.str())) {
        looked = DrivePathFileName(fileName_.str());
    } else if (name.is_absolute()) {
        candidates.push_back(name);
        looked = name.filename();
    }
    if (!looked.empty() && looked.is_relative()) {
        Interface* ip = GetCOREInterface();
        const WStr& scene = ip->GetCurFilePath();
        if (!scene.isNull()) candidates.push_back(Normalised(scene).parent_path() / looked);
        candidates.push_back(Normalised(host::GetProjectFolder()) / looked);
        candidates.push_back(Normalised(WStr(ip->GetDir(APP_SCENE_DIR))) / looked);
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
