#pragma once
// Enumerating the files a scene uses: the callback that receives them, the accessor through
// which an asset can be read and replaced, the path configuration's "record input asset" call,
// and the host's walk over the scene.

#include <vector>

#include "sdk/animatable.h"
#include "sdk/assetuser.h"
#include "sdk/fp.h"

// Flags of Animatable::EnumAuxFiles.
constexpr DWORD FILE_ENUM_MISSING_ONLY = 0x0001;       // only files that cannot be found
constexpr DWORD FILE_ENUM_CHECK_AWORK1 = 0x0008;       // skip (and mark) with A_WORK1
constexpr DWORD FILE_ENUM_ACCESSOR_INTERFACE = 0x0400; // declare accessors, not names
// The animatable flag FILE_ENUM_CHECK_AWORK1 works with (not one of the plug-in's bits).
constexpr DWORD A_WORK1 = 0x00010000;

// Receives the files of an enumeration.
class AssetEnumCallback {
public:
    virtual ~AssetEnumCallback() = default;
    virtual void RecordAsset(const MaxSDK::AssetManagement::AssetUser& asset) = 0;
};

namespace MaxSDK::AssetManagement {

// Reads and replaces one asset of an object (a file-name parameter, say).
class IAssetAccessor {
public:
    virtual ~IAssetAccessor() = default;
    virtual BaseInterface* GetInterface(Interface_ID id) { return nullptr; }
    virtual AssetUser GetAsset() const = 0;
    virtual bool SetAsset(const AssetUser& asset) = 0;
    virtual bool IsInputAsset() const { return true; }
    virtual AssetType GetAssetType() const = 0;
    virtual const wchar_t* GetAssetDesc() const { return nullptr; }
    virtual bool IsAssetPathWritable() const { return true; }
};

} // namespace MaxSDK::AssetManagement

// The callback of an enumeration with FILE_ENUM_ACCESSOR_INTERFACE: objects declare accessors.
class IEnumAuxAssetsCallback : public AssetEnumCallback {
public:
    virtual void DeclareAsset(MaxSDK::AssetManagement::IAssetAccessor& accessor) = 0;
};

// The path configuration.
class IPathConfigMgr {
public:
    static IPathConfigMgr* GetPathConfigMgr();
    virtual ~IPathConfigMgr() = default;
    // Records asset as an input file of the enumeration: hands it to callback (with
    // FILE_ENUM_MISSING_ONLY only when its file cannot be found) and notes it for tests.
    virtual void RecordInputAsset(const MaxSDK::AssetManagement::AssetUser& asset,
                                  AssetEnumCallback& callback, DWORD flags) = 0;
};

namespace host {

// The files of the scene: A_WORK1 is cleared on every animatable, then each node under the root
// enumerates with the flags and FILE_ENUM_CHECK_AWORK1 (so what several nodes share declares
// once), then the external-reference entries' files are recorded as input assets.
void EnumSceneAuxFiles(AssetEnumCallback& callback, DWORD flags = 0);

namespace test {
// Every asset RecordInputAsset was given since the last clear (also those a missing-only
// enumeration did not pass on).
const std::vector<MaxSDK::AssetManagement::AssetUser>& RecordedInputAssets();
void ClearRecordedInputAssets();
} // namespace test

} // namespace host
