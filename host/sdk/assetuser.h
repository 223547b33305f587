#pragma once
// Assets: file names that the host resolves to full paths on demand.

#include "sdk/wstr.h"

namespace MaxSDK::AssetManagement {

// Asset kinds; only the kinds the stand-in's users need are named, others pass as numbers.
enum AssetType : int {
    kOtherAsset = 0,
    kBitmapAsset = 1,
    kXRefAsset = 3,
    kAnimationAsset = 7,
};

// Identifies an asset: one per distinct file name and kind, given out by the asset manager;
// kInvalidId for an asset without a file name.
using AssetId = unsigned int;
constexpr AssetId kInvalidId = 0;

// One asset: a file name as the user gave it and its kind. Copies refer to the same asset.
class AssetUser {
public:
    AssetUser() = default;
    AssetUser(const WStr& fileName, AssetType type) : fileName_(fileName), type_(type) {}

    // The name as given, separators and all.
    const WStr& GetFileName() const { return fileName_; }
    AssetType GetType() const { return type_; }
    // Whether the asset names a file at all (a default-made asset does not).
    bool IsValid() const { return !fileName_.isNull(); }
    // The asset's identifier: the same for names of one file in any separators and equal
    // kinds, kInvalidId for no or an empty name.
    AssetId GetId() const;
    // The name resolved to an existing file, as the host's asset resolution does: a full path
    // as given; a relative name in the folder of the current scene file, then in the project
    // folder (host::GetProjectFolder), then in the scenes folder (Interface::GetDir(3)) -- never
    // in the working folder as such; a full path that does not exist, or that names a drive
    // ("C:\proj\a.max", no place on this system), by its file name in those same folders. ""
    // when no such file exists.
    WStr GetFullFilePath() const;
    bool GetFullFilePath(WStr& path) const;

    bool operator==(const AssetUser& o) const {
        return fileName_ == o.fileName_ && type_ == o.type_;
    }

private:
    WStr fileName_;
    AssetType type_ = kOtherAsset;
};

class IAssetManager {
public:
    static IAssetManager* GetInstance();
    virtual ~IAssetManager() = default;
    virtual AssetUser GetAsset(const wchar_t* fileName, AssetType type) = 0;
};

} // namespace MaxSDK::AssetManagement
