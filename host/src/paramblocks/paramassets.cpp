// File-name parameters as assets.

#include "sdk/assetuser.h"
#include "sdk/iparamb2.h"

using MaxSDK::AssetManagement::AssetType;
using MaxSDK::AssetManagement::AssetUser;
using MaxSDK::AssetManagement::IAssetManager;

AssetUser IParamBlock2::GetAssetUser(ParamID id, TimeValue t, int tabIndex) {
    const ParamDef& def = GetParamDef(id);
    if (ParamBaseType(def.type) != TYPE_FILENAME) return AssetUser();
    const wchar_t* name = GetStr(id, t, tabIndex);
    if (!name || !*name) return AssetUser();
    return IAssetManager::GetInstance()->GetAsset(name, static_cast<AssetType>(def.asset_type_id));
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const AssetUser& v, int tabIndex) {
    if (ParamBaseType(GetParamDef(id).type) != TYPE_FILENAME) return FALSE;
    return SetValue(id, t, v.IsValid() ? v.GetFileName().data() : L"", tabIndex);
}
